// The article pager: temp.002 read once into a line store, shown 23 lines a page on
// blue with its pipe colour codes, and printed without them on F2.
#include "features/articles/pager.h"

#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/files/printer.h"
#include "console/files/text_file.h"
#include "features/articles/sections.h"
#include "services/colour_codes.h"
#include "services/header_notice.h"
#include "services/keyboard.h"

namespace articles {
namespace {

constexpr std::size_t initial_store_lines = 350;

constexpr std::string_view key_line =
    " UP/DOWN - move page   ESC - exit viewer   F2 - print article                 ";
constexpr std::string_view welcome_line =
    " Welcome to Kestriad!  Call our home board, Corvid Lane BBS, at 216-555-0143  ";
// Printed from column 2, 78 characters end in column 79. A longer text could reach the last column
// of row 25, where a wrap may scroll the page up.
static_assert(key_line.size() == 78 && welcome_line.size() == 78);

}  // namespace

void draw_article_page(const std::vector<ArticleLine>& lines, std::size_t top) {
  console::set_back_colour(1);
  console::set_text_colour(7);
  // The colours are set first because the clear fills the screen with the background then in
  // force.
  console::clear_screen();
  console::set_back_colour(4);
  console::set_text_colour(12);
  console::move_cursor(2, 24);
  console::print_text("%s", key_line);
  console::move_cursor(2, 25);
  console::print_text("%s", welcome_line);
  console::move_cursor(1, 1);
  console::set_back_colour(1);
  console::set_text_colour(7);
  // Each line brings its own line feed; the CR takes the next one back to column 1.
  for (std::size_t i = top; i < top + article_page_lines && i < lines.size(); ++i) {
    services::show_colour_text("%s\r", lines[i].data());
  }
  console::move_cursor(1, 20);
}

namespace {

void print_article(const std::vector<ArticleLine>& lines) {
  console::TextWriter printer = console::open_printer();
  if (!printer.is_open()) return;
  printer.print("%s\n\r\n\r", services::header_notice);
  for (const ArticleLine& line : lines) {
    services::strip_colour_codes(line.data(), services::scratch_line, services::scratch_line_size);
    printer.print("%s\r", services::scratch_line);
  }
  printer.write("\f");
  // A printer that fails while printing is met silently: the pager goes on as after
  // any printout.
  static_cast<void>(printer.close());
}

}  // namespace

std::vector<ArticleLine> load_article_lines(const char* path) {
  std::vector<ArticleLine> lines;
  console::TextReader file(path);
  if (!file.is_open()) return lines;
  lines.reserve(initial_store_lines);
  ArticleLine piece;
  // The bound is tested before the read, so a full store takes no further piece from the file.
  for (std::size_t length; lines.size() < max_article_lines &&
                           (length = file.read_piece(piece.data(), article_piece_limit + 1)) > 0;) {
    console::heed_signals();
    // A line is shown and printed up to a NUL byte in it, but it still ends its row.
    const std::size_t shown = std::strlen(piece.data());
    // For "ab", a NUL, "cd" and a line feed, length is 6 and shown is 2: the line feed goes to
    // index 2 and a zero byte to index 3. Without this the row would end in a bare CR and the next
    // line would be drawn over it.
    if (shown < length && piece[length - 1] == '\n') {
      piece[shown] = '\n';
      piece[shown + 1] = '\0';
    }
    lines.push_back(piece);
  }
  return lines;
}

void page_article() {
  page_line_store(load_article_lines(scratch_file_name));
}

DataFileStatus page_section(const char* key) {
  const Extraction extraction = extract_section(key);
  if (extraction.status.fatal()) return extraction.status;
  page_line_store(extraction.written ? load_article_lines(scratch_file_name)
                                     : std::vector<ArticleLine>());
  return {};
}

// Every key but Escape leads back to a full redraw, even one that changed nothing. top moves only
// by whole pages or to 0, which keeps it a multiple of 23.
void page_line_store(const std::vector<ArticleLine>& lines) {
  std::size_t top = 0;
  for (;;) {
    draw_article_page(lines, top);
    switch (services::read_key()) {
      case services::key_escape:
        // Colours and window come before the clear, which then covers the whole screen in 7 on 0.
        console::set_back_colour(0);
        console::set_text_colour(7);
        console::set_window(1, 1, console::screen_columns, console::screen_rows);
        console::clear_screen();
        return;
      case services::key_page_down:
      case services::key_down:
      case services::key_enter:
        // With 46 lines, top goes from 0 to 23 and then stays, since 46 < 46 fails; no blank page
        // follows the last line. An empty store beeps at once.
        if (top + article_page_lines < lines.size()) {
          top += article_page_lines;
        } else {
          services::beep();
        }
        break;
      case services::key_page_up:
      case services::key_up:
        // top is unsigned, so a plain subtraction below 23 would wrap to a huge number.
        top = top <= article_page_lines ? 0 : top - article_page_lines;
        break;
      case services::key_home:
        top = 0;
        break;
      case services::key_f2:
        // Prints the whole store, not just the page on screen, and top stays where it was.
        print_article(lines);
        break;
      default:
        break;
    }
  }
}

}  // namespace articles
