// Sections of the article data file: extraction into temp.002 and the article index.
#pragma once

#include <cstdint>

namespace articles {

constexpr int max_article_titles = 20;
constexpr int article_title_slot = 30;  // a title, its line end and the zero byte
extern char article_titles[max_article_titles][article_title_slot];
extern std::int16_t article_count;

// Copies the body of the first section whose start line holds "@!" + key into
// temp.002 (empty when no section matches). Ends the run if the data file is missing.
void extract_section(const char* key);

// Fills article_titles and article_count from the section ROVEN_SETUP.
void load_article_index();

}  // namespace articles
