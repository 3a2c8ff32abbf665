// The article data file KESTRIAD.DAT: where it is, the integrity check, and how a
// reader says that the run cannot go on with it.
#pragma once

#include <string>
#include <string_view>

#include "console/files/text_file.h"
#include "features/articles/article_format.h"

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

// Reads a data file at path as the integrity check does.
ChecksumReading read_checksum(const char* path);
// The same from a stream open at its top.
ChecksumReading read_checksum(console::TextReader& data);

}  // namespace articles
