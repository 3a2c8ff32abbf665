// Building an article data file from section sources, one source a section.
#pragma once

#include <cstddef>
#include <string>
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

// The key a source's file name gives: the name up to its first dot.
std::string key_of_source(const std::string& path);

// Writes output: the checksum line, then for each source in order its start line, its
// lines and an end line, with DOS line ends.
PackResult pack_sources(const std::vector<std::string>& sources, const std::string& output);

// "SOURCE:N" for a line of the packed file, or "OUTPUT:N" for one outside every source.
std::string where_in_sources(const PackResult& packed, const std::string& output, std::size_t line);

}  // namespace kestriad_dat
