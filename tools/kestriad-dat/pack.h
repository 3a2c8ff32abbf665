// Building an article data file from section sources, one source a section, and the
// bytes a folder's order.list adds around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/base/status.h"
#include "survey.h"

namespace kestriad_dat {

// Where a source's lines landed in the packed file: its start line, then its body.
struct PackedSource {
  std::string path;
  std::size_t start_line = 0;
  std::size_t body_lines = 0;
};

struct PackResult {
  std::vector<std::string> warnings;  // each already names its source and line
  std::vector<PackedSource> sources;
  Survey survey;  // of the file written, read as it was written
};

// Done when pack takes the key; else why not (too long, a blank, a control byte, a byte
// over 126, "@").
console::Status check_key(const std::string& key);

// One entry of what pack reads, in order.
struct PackPart {
  enum class Kind {
    section,  // a source: its start line, its lines, an end line
    text,     // bytes that go in as they are, outside every section
  };
  Kind kind = Kind::section;
  std::string path;
  // A section's own start line, in place of "@!KEY", from a file holding that one line.
  std::optional<std::string> start_path;
};

// What pack reads: the parts in order, and the bytes to stand after a Ctrl-Z at the end
// of the file, where the program's readers stop (a folder's "tail FILE" line).
struct PackList {
  std::vector<PackPart> parts;
  std::optional<std::string> tail;
};

// The folder's order.list: a line a part, paths taken inside folder. "NAME" is a source,
// "start NAME" the start line of the source on the next line, "text NAME" bytes outside
// the sections, "tail NAME" the bytes after the Ctrl-Z; blank lines and lines starting
// with "#" are left out (a source whose name starts with "#" is listed as "./#...").
constexpr const char* order_list_name = "order.list";
constexpr std::string_view tail_word = "tail ";
constexpr std::string_view start_word = "start ";
constexpr std::string_view text_word = "text ";
console::Expected<PackList> read_order_list(const std::string& folder);
// The same from the list's bytes, as read from folder's order.list.
console::Expected<PackList> order_list_from_text(const std::string& folder, std::string_view text);

// Writes output through a new file renamed into place once complete: the checksum line,
// then each part in order (a source as its start line, its lines and an end line), with
// DOS line ends, then the tail if any.
console::Expected<PackResult> pack_sources(const PackList& list, const std::string& output);

// "SOURCE:N" for a line of the packed file, or "OUTPUT:N" for one outside every source.
std::string where_in_sources(const PackResult& packed, const std::string& output, std::size_t line);

// The first look pack takes at a source, a block at a time: what it sums to and how many
// bytes and lines it comes to as read and as pack writes it (each line ending in CR LF),
// and a warning for each line that holds a marker once its CR bytes are dropped.
struct SourceScan {
  const std::string& path;
  std::vector<std::string>& warnings;  // each naming path and the line
  std::int32_t raw_sum = 0;            // of the bytes as read, CR bytes left out
  std::uint64_t raw_size = 0, crs = 0;
  std::size_t line_feeds = 0;
  bool open_line = false;  // bytes other than CR after the last line feed
  std::size_t marker = 0;  // bytes of a marker matched so far in this line
  bool warned_start = false, warned_end = false;

  // The next block; a Ctrl-Z in it is refused.
  console::Status take(std::string_view block);
  std::size_t lines() const { return line_feeds + (open_line ? 1 : 0); }
  std::int32_t sum() const;
  std::uint64_t size() const { return raw_size - crs + 2 * lines() - line_feeds; }

 private:
  void follow(char c);
};

}  // namespace kestriad_dat
