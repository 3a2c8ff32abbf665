// The result browser and its detail card.
#include "features/search/browser.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/console.h"
#include "features/search/bbs_record.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/record_codes.h"
#include "services/keyboard.h"

namespace search {
namespace {

constexpr int page_rows = 19;
// The four heading lines fill rows 1 to 4 of a cleared screen, so a full page of nineteen lies on
// rows 5 to 23.
constexpr int first_list_row = 5;

// Loads the record through record_buffer, so after the call the buffer holds the row just drawn.
// The position counts from 0 through the whole list, while number is the row's place on its page,
// from 1.
void put_record_row(int position, int number, RowEnd end) {
  read_result(position);
  // A row stops at the screen's last column: one that wrapped would push the rows below
  // out of their lines, and the highlight would then be redrawn over the wrong ones.
  const std::string row = list_row(record_buffer, number, RowEnd::none);
  console::put_glyphs(std::string_view(row).substr(0, console::screen_columns));
  // Writing the last column has already taken the cursor to the next row's start.
  if (end == RowEnd::screen && row.size() < console::screen_columns) console::put_text("\n\r");
}

// While a page is shown, selected_pos equals first + selected_row, so a move has to change both.
// With 45 results, page index 2 has first 38 and end 45: seven rows.
struct Page {
  int index = 0;
  int first = 0;  // list position of the page's first row
  int end = 0;    // one past the list position of its last row
  int selected_pos = 0;
  int selected_row = 0;
};

// Sets neither colour nor cursor position: the caller clears the screen and picks the colour
// first.
void draw_headers() {
  console::put_text("                       CUSTOM BBS LISTING:\n\r");
  console::put_text(
      "Use your arrow keys to select bbs, press ENTER to view in detail.  ESC to Quit\n\r");
  console::put_text("PAGE-DOWN to view another page, PAGE-UP to go back one.\n\r");
  console::put_text(
      "###  BBS Name              BBS Number AC  Software           Flags   P Baud\n\r");
}

// Page.index is the one input; the other fields are worked out from it, and the highlight goes
// back to the page's top row.
void draw_page(Page& page) {
  page.first = page.index * page_rows;
  page.end = std::min(page.first + page_rows, result_count);
  page.selected_pos = page.first;
  page.selected_row = 0;
  console::set_text_colour(15);
  console::move_cursor(1, first_list_row);
  for (int position = page.first; position < page.end; ++position) {
    put_record_row(position, position - page.first + 1, RowEnd::screen);
  }
}

// Writes the same text over itself at the same place, so only the colour changes.
void redraw_row(int position, int page_row, int colour) {
  console::set_text_colour(colour);
  console::move_cursor(1, first_list_row + page_row);
  put_record_row(position, page_row + 1, RowEnd::none);
}

// Only the highlighted row and its two neighbours change on a move.
void redraw_highlight(const Page& page) {
  // The move's direction is not kept, so both neighbours go back to the plain colour, whichever of
  // them was highlighted.
  if (page.selected_row > 0) redraw_row(page.selected_pos - 1, page.selected_row - 1, 15);
  if (page.selected_pos + 1 < page.end) {
    redraw_row(page.selected_pos + 1, page.selected_row + 1, 15);
  }
  redraw_row(page.selected_pos, page.selected_row, 12);
}

}  // namespace

void draw_detail_card(const BbsRecord& r) {
  console::set_cursor_shape(console::CursorShape::hidden);
  console::set_text_colour(9);
  const std::string rule(card_frame_width - 2, '\xc4');
  const std::string blank(card_frame_width - 2, ' ');
  console::move_cursor(1, 9);
  console::put_text("\xda" + rule + "\xbf");
  // The blanks wipe the list rows under the card before any text goes in.
  for (int row = 10; row <= 14; ++row) {
    console::move_cursor(1, row);
    console::put_text("\xb3" + blank + "\xb3");
  }
  console::move_cursor(1, 15);
  console::put_text("\xc0" + rule + "\xd9");

  console::set_text_colour(12);

  console::move_cursor(card_text_column, 10);
  console::put_glyphs(console::format("%-30s", r.name));
  console::put_text(" (");
  console::put_text(area_codes.of(r.area_code).card);
  console::put_text(")");
  console::put_glyphs(console::field_text(r.phone));
  console::put_text("  Max Baud: ");
  console::put_text(speed_codes.of(r.max_baud).card);

  console::move_cursor(card_text_column, 11);
  console::set_text_colour(11);
  console::put_text("Flags: ");
  console::set_text_colour(10);
  if (r.adult) console::put_text("Adult.  ");
  if (r.rip) console::put_text("Rip.  ");
  if (r.doom_games) console::put_text("Graphical games.  ");
  // The two internet flags do not count here, as they have sentences of their own on row 13.
  if (!r.adult && !r.rip && !r.doom_games) console::put_text("No special flags.  ");
  console::set_text_colour(11);
  console::put_text("Software: ");
  console::set_text_colour(10);
  console::put_text(software_name(r.software));

  console::move_cursor(card_text_column, 12);
  console::set_text_colour(12);
  console::put_text("You ");
  // The pay text brings its own closing space, as in "must pay "; a code outside the table adds
  // nothing.
  console::put_text(pay_codes.of(r.pay).card);
  console::put_text("for access on ");
  console::put_glyphs(console::field_text(r.name));
  console::put_text(".");

  console::move_cursor(card_text_column, 13);
  // Both sentences fit on one line: 36 and 35 characters from column 3 end at column 73.
  if (r.full_inet) console::put_text("This BBS has full internet online.  ");
  if (r.inet_email) console::put_text("This BBS has internet email online.");

  console::move_cursor(card_text_column, 14);
  console::set_text_colour(10);
  console::put_glyphs(console::field_text(r.comment));
}

namespace {

void show_card(int position) {
  constexpr int left = 1, top = 9, right = console::screen_columns, bottom = 16;
  // Two bytes for each screen cell, over the eight rows 9 to 16.
  std::array<std::uint8_t, (right - left + 1) * (bottom - top + 1) * 2> saved{};
  console::save_rect(left, top, right, bottom, saved);
  read_result(position);
  draw_detail_card(record_buffer);
  console::move_cursor(1, 15);
  // The key is dropped, so Escape here closes the card and not the browser.
  console::read_char();
  console::restore_rect(left, top, right, bottom, saved);
}

}  // namespace

void browse_results() {
  // The loop below needs at least one row: on an empty list the highlight would draw whatever
  // record_buffer last held.
  if (result_count == 0) {
    services::beep();
    console::move_cursor(10, 15);
    console::set_text_colour(12);
    console::put_text("No BBSs meet that criteria\n\r");
    console::pause_ms(1000);
    return;
  }

  console::set_text_colour(10);
  console::set_cursor_shape(console::CursorShape::hidden);
  console::clear_screen();
  draw_headers();
  Page page;
  draw_page(page);

  for (;;) {
    // Runs after every key, so a new page gets its highlight here too.
    redraw_highlight(page);
    const services::KeyCode key = services::read_key();
    if (key == services::key_escape) return;
    switch (key) {
      case services::key_up:
        // The highlight stops at the page's edges; only the page keys change the page.
        if (page.selected_row == 0) {
          services::beep();
        } else {
          --page.selected_row;
          --page.selected_pos;
        }
        break;
      case services::key_down:
        if (page.selected_pos == page.end - 1) {
          services::beep();
        } else {
          ++page.selected_row;
          ++page.selected_pos;
        }
        break;
      case services::key_page_down:
      case services::key_page_up: {
        const bool down = key == services::key_page_down;
        // Testing end against the count keeps an empty page from being reached: with 38 results,
        // index 1 ends at 38 and is the last.
        if (down ? page.end >= result_count : page.first == 0) {
          services::beep();
          break;
        }
        page.index += down ? 1 : -1;
        // A last page may be shorter, and rows of the page before would stay below it without the
        // clearing.
        console::clear_screen();
        console::set_text_colour(10);
        draw_headers();
        draw_page(page);
        break;
      }
      case services::key_enter:
        show_card(page.selected_pos);
        break;
      default:
        break;
    }
  }
}

}  // namespace search
