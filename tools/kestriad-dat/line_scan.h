// Scanning article text for runs of lines many bytes at a time, and the turns of line
// ends that pack and unpack make.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestriad_dat {

// How many bytes of text equal byte.
std::size_t count_byte(std::string_view text, char byte);

// The lines from the start of raw (which begins a line) that no reader of the survey
// need see one by one: none holds "@" and none is longer than longest bytes, its line
// feed and CR bytes included. The run ends where the first line that is not so begins,
// or after the last line feed; how far that is and how many lines it holds.
struct PlainRun {
  std::size_t end = 0;
  std::size_t lines = 0;
};
PlainRun plain_run(std::string_view raw, std::size_t longest);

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
