// Building an article data file from section sources, one source a section.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestriad_dat {

// Where a source's lines landed in the packed file: its start line, then its body.
struct PackedSource {
  std::string path;
  std::size_t start_line = 0;
  std::size_t body_lines = 0;
};

struct PackResult {
  std::string error;                  // empty when the file was written
  std::vector<std::string> warnings;  // each already names its source and line
  std::vector<PackedSource> sources;
};

// Why pack refuses a key (too long, a blank, a control byte, a byte over 126, "@"), or
// empty when it takes it.
std::string key_problem(const std::string& key);

// The key a source's file name gives: the name up to its first dot.
std::string key_of_source(const std::string& path);

// What pack reads: the sources in order, and the bytes to stand after a Ctrl-Z at the
// end of the file, where the program's readers stop (a folder's "tail FILE" line).
struct PackList {
  std::vector<std::string> sources;
  std::optional<std::string> tail;
};

// The folder's order.list: a source name a line, in order, paths taken inside folder;
// blank lines and lines starting with "#" left out. Empty error when it could be read.
constexpr const char* order_list_name = "order.list";
constexpr std::string_view tail_word = "tail ";
PackList read_order_list(const std::string& folder, std::string& error);

// Writes output through a new file renamed into place once complete and read back
// sound: the checksum line, then for each source in order its start line, its lines and
// an end line, with DOS line ends, then the tail if any.
PackResult pack_sources(const PackList& list, const std::string& output);

// "SOURCE:N" for a line of the packed file, or "OUTPUT:N" for one outside every source.
std::string where_in_sources(const PackResult& packed, const std::string& output, std::size_t line);

}  // namespace kestriad_dat
