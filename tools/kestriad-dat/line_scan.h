// Scanning article text for its line feeds many bytes at a time, and pack's turn of a
// source's lines to CR LF ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestriad_dat {

// How many bytes of text equal byte.
std::size_t count_byte(std::string_view text, char byte);

// The lines of text from line_start (which begins a line) up to the first that is
// longer than limit bytes before its line feed or holds the byte stop, whichever comes
// first: how many lines end before it, where it begins, and where its line feed stands
// (a long line) or its first stop byte (npos for the other). When neither is found,
// start is where the part-line at the end begins. The bytes are looked at 64 a step,
// and short lines cost only a count.
struct ShortLines {
  std::size_t count = 0;
  std::size_t start = 0;
  std::size_t long_end = std::string_view::npos;
  std::size_t stop_at = std::string_view::npos;
};
ShortLines short_lines_from(std::string_view text, std::size_t line_start, std::size_t limit,
                            char stop);

// Calls line_end(offset) for each line feed of text from offset from on, in order:
// sixteen bytes at a time where the processor allows, since most lines are short.
template <class LineEnd>
void for_each_line_feed(std::string_view text, std::size_t from, const LineEnd& line_end) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
         mask != 0; mask &= mask - 1) {
      line_end(i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') line_end(i);
  }
}

// The room that the two writers below may write into past their output, for their
// 64-byte copies.
constexpr std::size_t copy_overrun = 64;

// The lines of text from from on (which begins a line) that unpack can write as a
// section's body, each ending in CR LF and holding no other CR. The run ends before the
// first line that holds the byte stop or is not so, or before the part-line at the end:
// how many lines it holds and where it ends.
struct BodyLines {
  std::size_t count = 0;
  std::size_t end = 0;
};
BodyLines crlf_body_lines(std::string_view text, std::size_t from, char stop);

// Writes text at to with every CR byte dropped, as unpack writes the lines of a body
// that crlf_body_lines took, into room for text.size() + copy_overrun bytes; where they
// end.
char* drop_crs(std::string_view text, char* to);

// Writes text at to with every CR byte dropped and every line feed sent as CR LF, as
// pack writes a source, into room for 2 * text.size() + copy_overrun bytes, and moves to
// past them. after_cr says whether the byte before text was a CR; it comes back for the
// last byte of text. Returns the number of CR bytes followed by neither a CR nor a line
// feed (a line end of the old Macintosh kind, which the program never sees as one),
// counting one at the end of text only once the next byte is known.
std::size_t append_as_crlf(std::string_view text, char*& to, bool& after_cr);

}  // namespace kestriad_dat
