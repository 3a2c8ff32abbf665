// The full-screen pager for temp.002, with printing on F2.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "features/articles/data_file.h"

namespace articles {

// Pages temp.002 until Escape; leaves the screen cleared to 7 on 0, whole window.
void page_article();

// Extracts the section and pages it; an extraction that failed pages nothing, never an
// earlier temp.002. A data file that cannot be opened pages nothing at all.
DataFileStatus page_section(const char* key);

// One stored piece of an article: at most article_piece_limit characters (a line feed
// included) and the zero byte.
using ArticleLine = std::array<char, 80>;

// The store starts with room for 350 pieces and grows as an article needs, up to the
// largest line number a 16-bit count can hold; what lies beyond is left out.
constexpr std::size_t max_article_lines = 32767;

// Reads a text file in pieces as the pager does: every piece, up to the bound above.
// A missing file gives no lines.
std::vector<ArticleLine> load_article_lines(const char* path);

// Pages these lines as page_article pages temp.002's.
void page_line_store(const std::vector<ArticleLine>& lines);

// A page holds 23 lines; top is the number of the line on row 1, a multiple of 23.
constexpr std::size_t article_page_lines = 23;
// The screen of the page from top: the lines on blue over rows 1 to 23, the key line
// and the welcome line on rows 24 and 25.
void draw_article_page(const std::vector<ArticleLine>& lines, std::size_t top);

}  // namespace articles
