// The article data file KESTRIAD.DAT: its checksum line and the integrity check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace articles {

// How a reader of the data file came out: the run goes on, or it must end, with a
// message for standard output (may be none) and an exit status. A feature hands the
// fatal case up; the program layer ends the run.
class [[nodiscard]] DataFileStatus {
 public:
  constexpr DataFileStatus() = default;  // the run goes on
  constexpr DataFileStatus(std::string_view message, int exit_status)
      : fatal_(true), message_(message), exit_status_(exit_status) {}
  constexpr bool fatal() const { return fatal_; }
  constexpr std::string_view message() const { return message_; }
  constexpr int exit_status() const { return exit_status_; }

 private:
  bool fatal_ = false;
  std::string_view message_;
  int exit_status_ = 0;
};

// The check's two ways to refuse a file: one it cannot open ends the run without a
// word, a damaged one with its message.
constexpr DataFileStatus check_cannot_open("", 1);
constexpr DataFileStatus check_mismatch("The KESTRIAD.DAT you have has become corrupted!\n", 255);

// Sound, or fatal (check_cannot_open, check_mismatch).
DataFileStatus verify_data_file();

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
