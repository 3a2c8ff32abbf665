// What kestriad-dat learns about an article data file by reading it as the program
// does: its checksum, its sections in order, what a lookup of each key finds, and what
// would surprise a reader of the program's screens. One pass over the file, read in
// chunks side by side, holding no more of it than a few chunks' lines of note and the
// start lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/articles/data_file.h"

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

// How the survey reads the file: in chunks of so many bytes, scanned ahead by so many
// threads besides the one that follows them. What it finds is the same for any plan;
// without one, the plan is made for the file's size.
struct ReadingPlan {
  std::int64_t chunk_bytes = 4 << 20;
  std::size_t workers = 0;
};

Survey survey_data_file(const std::string& path, std::optional<ReadingPlan> plan = std::nullopt);

}  // namespace kestriad_dat
