// The survey's reading of a data file in chunks that several threads read side by side.
// A chunk's scan says, without knowing what any reader is doing, what every reader
// could care about among the lines that begin in it: where each line that holds "@",
// runs longer than a paged row or ends the stream stands (with its bytes when it holds
// "@"), how many plain lines lie between them, and the chunk's part of the checksum.
// The survey then follows its readers over the scans in file order.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestriad_dat::surveying {

// A line a scan looks at: one that holds "@", is longer than limit bytes before its
// line feed, or has no line feed (the stream ends in it).
struct LineEvent {
  std::uint64_t start = 0;  // its offset in the file
  std::uint64_t size = 0;   // its bytes, the line feed included
  std::uint64_t crs = 0;    // CR bytes among them
  std::size_t plain_before = 0;
  std::size_t text_at = 0;  // in ChunkScan::text, when it holds "@"
  bool ends = false;        // with a line feed
  bool marked = false;      // holds "@"
};

struct ChunkScan {
  // The sum the check takes of the chunk's bytes (CR bytes left out), up to where the
  // stream ends, if it ends in them.
  std::uint32_t sum = 0;
  bool sum_ended = false;
  // The lines that begin in the chunk: from lines_from (when has_lines) up to lines_to,
  // the events among them in order and the plain lines after the last.
  bool has_lines = false;
  std::uint64_t lines_from = 0, lines_to = 0;
  std::vector<LineEvent> events;
  std::size_t plain_after = 0;
  std::string text;
  bool lines_ended = false;  // the stream ends in its lines
  // Where the rest of the chunk begins when the scan was cut short, holding all a scan
  // may: a line of it, scanned (and summed) afresh from there.
  std::optional<std::uint64_t> resume_at;

  std::string_view text_of(const LineEvent& event) const {
    return std::string_view(text).substr(event.text_at, event.size);
  }
};

// The line length past which a line is looked at rather than counted.
constexpr std::size_t looked_at_beyond = 77;

// Scans the lines of fd that begin at or after from and before to (the file's end for
// the last chunk) and sums its bytes in [from, to). block is the scan's own buffer.
ChunkScan scan_chunk(int fd, off_t from, off_t to, bool last, std::vector<char>& block);

}  // namespace kestriad_dat::surveying
