// Arbitrary bytes as a section source for kestriad-dat pack, in memory and cut into
// blocks where the first byte says: pack's first look at it (SourceScan) either refuses
// a Ctrl-Z or says the size, sum and lines of what its second pass (append_as_crlf)
// then writes, and that is the source as the rules give it: CR bytes dropped, every line
// feed sent as CR LF, a last line given its line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "features/articles/article_format.h"
#include "kestriad-dat/line_scan.h"
#include "kestriad-dat/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block = 1 + data[0] % 64;
  const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = "7.txt";
  std::vector<std::string> warnings;
  kestriad_dat::SourceScan scan{path, warnings};
  std::string written;
  bool after_cr = false;
  for (std::size_t at = 0; at < source.size(); at += block) {
    const std::string_view part = source.substr(at, block);
    if (!scan.take(part)) {
      if (source.find('\x1a') == std::string_view::npos) std::abort();
      return 0;
    }
    std::vector<char> room(2 * part.size() + kestriad_dat::copy_overrun);
    char* end = room.data();
    kestriad_dat::append_as_crlf(part, end, after_cr);
    written.append(room.data(), end);
  }
  if (source.find('\x1a') != std::string_view::npos) std::abort();

  std::string expected;
  std::size_t lines = 0;
  for (char c : source) {
    if (c == '\n') {
      expected += '\r';
      ++lines;
    }
    if (c != '\r') expected += c;
  }
  const bool open_line = !expected.empty() && expected.back() != '\n';
  if (written != expected) std::abort();
  if (open_line) {
    expected += "\r\n";
    ++lines;
  }
  std::string cooked = expected;
  std::erase(cooked, '\r');
  if (scan.size() != expected.size() || scan.sum() != articles::content_sum(cooked) ||
      scan.lines() != lines) {
    std::abort();
  }
  return 0;
}
