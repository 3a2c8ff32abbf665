// Sections of the article data file: extraction into temp.002 and the article index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/files/text_file.h"
#include "features/articles/data_file.h"

namespace articles {

extern char article_titles[max_article_titles][article_title_slot];
extern std::int16_t article_count;

// The scratch file that extraction fills and the pager, the typed sections and the
// closing screen read; the end of the run removes it.
constexpr char scratch_file_name[] = "temp.002";

// Both readers refuse a data file they cannot open with this, temp.002 left alone.
constexpr DataFileStatus cannot_load("Error loading KESTRIAD.DAT\n\r", 1);

struct [[nodiscard]] Extraction {
  DataFileStatus status;  // cannot_load when the data file cannot be opened
  // False when temp.002 could not be written: whatever it still holds is then no part
  // of this choice, and nothing may show it.
  bool written = false;
};

// Copies the body of the first section whose start line holds "@!" + key into
// temp.002 (empty when no section matches).
Extraction extract_section(const char* key);

// Extracts the section and types temp.002 through the command interpreter, so that the
// ANSI driver renders its escape sequences; types nothing when the extraction failed.
DataFileStatus type_section(const char* key);

// Fills article_titles and article_count from the section ROVEN_SETUP.
DataFileStatus load_article_index();
// The same from a data file open at its top.
void read_article_index(console::TextReader& data);

// Empties the index: no titles, article_count 0.
void reset_article_index();

// Reads pieces up to and including the first that holds "@!" + key; false when none does.
bool find_section(console::TextReader& data, std::string_view key);

// Reads the pieces after a start piece up to the first that holds end (not included),
// or to the end of the file, handing them to sink in runs of any length that join up
// to them. True when end was found.
bool read_section_body(console::TextReader& data, std::string_view end,
                       const console::TextReader::RunSink& sink);

}  // namespace articles
