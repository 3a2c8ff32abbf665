// What kestriad-dat learns about an article data file by reading it as the program
// does: its checksum, its sections in order, what a lookup of each key finds, and what
// would surprise a reader of the program's screens. One pass over the stream, a block
// at a time, holding no more of it than a piece and the start pieces.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/articles/article_format.h"

namespace kestriad_dat {

struct SectionEntry {
  std::string key;       // the text after "@!" up to the first blank or control byte
  std::size_t line = 0;  // the file line of its start line, from 1
  std::size_t body_lines = 0;
  bool has_end = false;                   // an end line follows before the end of the file
  std::optional<std::size_t> found_line;  // the start line a lookup of key stops at
};

struct Warning {
  std::size_t line = 0;  // the file line it is about, or 0 for the file as a whole
  std::string text;
};

struct Survey {
  bool opened = false;
  articles::ChecksumReading checksum;  // line 1 and the content, as the program checks them
  std::vector<SectionEntry> sections;
  std::vector<Warning> warnings;
};

Survey survey_data_file(const std::string& path);

// The same of a stream taken as it comes, a block at a time (CR bytes among them,
// nothing after a Ctrl-Z): of what pack writes, as it writes it.
class SurveyReader {
 public:
  SurveyReader();
  ~SurveyReader();
  void take(std::string_view raw);
  // The survey of everything taken; the reader takes nothing more.
  Survey finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The same of a stream's bytes in memory (CR bytes among them, nothing after a Ctrl-Z),
// taken block_size bytes at a time as a file's would be.
Survey survey_stream(std::string_view stream, std::size_t block_size);

}  // namespace kestriad_dat
