// Line feeds counted and line ends turned a block at a time: the loops the compiler or
// the processor's vector unit run many bytes a step.
#include "line_scan.h"

#include <cstring>

#include "console/base/wide_vectors.h"

namespace kestriad_dat {

// In runs of a fixed length, which the compiler counts many bytes at a time.
KESTRIAD_WIDE_VECTORS std::size_t count_line_feeds(std::string_view text) {
  constexpr std::size_t run = 128;
  std::size_t count = 0, i = 0;
  for (; i + run <= text.size(); i += run) {
    unsigned char in_run = 0;
    for (std::size_t k = 0; k < run; ++k) {
      in_run = static_cast<unsigned char>(in_run + (text[i + k] == '\n'));
    }
    count += in_run;
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

namespace {

// Appends a run that holds no CR, its line feeds as CR LF.
void append_lines(std::string_view run, std::string& out) {
  std::size_t from = 0;
  for_each_line_feed(run, 0, [&](std::size_t line_feed) {
    out.append(run.data() + from, line_feed - from);
    out.append("\r\n", 2);
    from = line_feed + 1;
  });
  out.append(run.data() + from, run.size() - from);
}

}  // namespace

std::size_t append_as_crlf(std::string_view text, std::string& out, bool& after_cr) {
  std::size_t lone = 0;
  if (after_cr && !text.empty() && text.front() != '\r' && text.front() != '\n') ++lone;
  for (std::size_t from = 0; from < text.size();) {
    const void* cr = std::memchr(text.data() + from, '\r', text.size() - from);
    const std::size_t to =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : text.size();
    append_lines(text.substr(from, to - from), out);
    if (cr && to + 1 < text.size() && text[to + 1] != '\r' && text[to + 1] != '\n') ++lone;
    from = to + 1;
  }
  if (!text.empty()) after_cr = text.back() == '\r';
  return lone;
}

}  // namespace kestriad_dat
