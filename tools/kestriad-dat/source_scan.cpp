// The scan of a source that pack makes before it writes anything. Most lines hold no
// "@": only from one on is a line looked at byte by byte.
#include "source_scan.h"

#include <cstring>

#include "common/command_line.h"
#include "console/base/format.h"
#include "console/files/text_file.h"
#include "line_scan.h"

namespace kestriad_dat {
namespace {}  // namespace

console::Status SourceScan::take(std::string_view block) {
  if (const void* stop = std::memchr(block.data(), console::ctrl_z, block.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(stop) - block.data());
    return console::Failure{console::format(
        "%s:%d: a Ctrl-Z byte, where the program stops reading", tools::escaped(path_),
        static_cast<long long>(line_ + count_byte(block.substr(0, at), '\n')))};
  }
  sum_ = articles::raw_content_sum(block, sum_);
  bytes_ += block.size();
  crs_ += count_byte(block, '\r');
  std::size_t from = 0;
  for (std::size_t at; (at = block.find('@', from)) != std::string_view::npos; from = at + 1) {
    pass(block.substr(from, at - from));
    follow_marker('@');
  }
  pass(block.substr(from));
  return {};
}

// Bytes that hold no "@": they go on with a marker begun, and their line feeds end lines
// and any marker.
void SourceScan::pass(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && marker_ != 0 && bytes[i] != '\n'; ++i) {
    follow_marker(bytes[i]);
  }
  if (const void* last = memrchr(bytes.data(), '\n', bytes.size())) {
    line_ += count_byte(bytes, '\n');
    warned_end_ = warned_start_ = false;
    marker_ = 0;
    open_line_ = false;
    bytes.remove_prefix(static_cast<std::size_t>(static_cast<const char*>(last) - bytes.data()) +
                        1);
  }
  open_line_ = open_line_ || bytes.find_first_not_of('\r') != std::string_view::npos;
}

// One byte of a possible marker, "@!" or "@END", CR bytes between its letters dropped as
// the program's reader drops them.
void SourceScan::follow_marker(char c) {
  static constexpr std::string_view end = "@END";
  if (c == '\r') return;
  if (c == '@') {
    marker_ = 1;
    open_line_ = true;
  } else if (marker_ == 1 && c == '!') {
    marker_ = 0;
    warn(warned_start_, "holds \"@!\": a lookup may take it for a start line");
  } else if (c == end[marker_]) {
    if (++marker_ == end.size()) {
      marker_ = 0;
      warn(warned_end_, "holds \"@END\": the section ends here when read");
    }
  } else {
    marker_ = 0;
  }
}

void SourceScan::warn(bool& warned, const char* text) {
  if (warned) return;
  warned = true;
  warnings_.push_back(
      console::format("%s:%d: %s", tools::escaped(path_), static_cast<long long>(line_), text));
}

}  // namespace kestriad_dat
