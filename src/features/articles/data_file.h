// The article data file KESTRIAD.DAT: its checksum line and the integrity check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace articles {

// Returns only when the file is sound; else ends the run (1: cannot be opened,
// 255: checksum mismatch, with its message).
void verify_data_file();

// The article file's name, in the case the program's messages spell it.
constexpr const char* data_file_name = "KESTRIAD.DAT";

// DOS found "kestriad.dat" and "KESTRIAD.DAT" as one file. Here the name is matched
// against the current directory ignoring letter case; of several spellings the first in
// byte order wins, whichever spelling is asked for, so the check and the section readers
// always read the same file. Without a match the name comes back as asked (and fails to
// open).
std::string data_file_path(std::string_view name);

// Line 1 is taken as at most this many characters, its line end included.
constexpr std::size_t checksum_line_limit = 79;

// The number a checksum line holds: leading white space, an optional sign, then digits
// up to the first other character (none: 0), wrapping at 32 bits.
std::int32_t checksum_line_value(std::string_view line);

// The signed byte sum of content in 32-bit wrapping arithmetic (0x80..0xFF count as
// their value less 256).
std::int32_t content_sum(std::string_view content, std::int32_t sum = 0);

// The same sum of what a text stream reads out of raw bytes: CR bytes count for nothing.
std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum = 0);

// The number line 1 must hold for content whose byte sum is sum: one less than it.
constexpr std::int32_t checksum_for(std::int32_t sum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) - 1u);
}

struct ChecksumReading {
  bool opened = false;
  std::int32_t stated = 0;  // the number on line 1
  std::int32_t sum = 0;     // the sum of the content as read
  bool sound() const { return opened && stated == checksum_for(sum); }
};

// Reads a data file at path as the integrity check does.
ChecksumReading read_checksum(const char* path);

}  // namespace articles
