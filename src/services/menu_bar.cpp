// The menu state, the menu bar on row 1, the pull-down frame and the item rule every
// pull-down shares.
#include "services/menu_bar.h"

#include <cstring>

#include "console/console.h"

namespace services {

std::int16_t current_menu = 1;
std::int8_t pulldown_offset = 0;

void reset_menu_state() {
  current_menu = 1;
  pulldown_offset = 0;
}

namespace {

struct BarSegment {
  int left_column;  // the left half block; the text and the right one follow it
  const char* text;
  int name_column;
  const char* name;
};

constexpr BarSegment bar_segments[] = {
    {3, "     Kestriad    ", 9, "Kestriad"},
    {27, " Advertisements ", 29, "Advertisements"},
    {48, "   Internet  ", 52, "Internet"},
    {66, "   Exit   ", 70, "Exit"},
};

constexpr int frame_left = 20;
constexpr int frame_top = 4;
constexpr int item_indent = 3;
constexpr int frame_width = 35;

// Exactly the frame's width and nothing after it, so a bottom edge on row 25 never
// scrolls the screen.
void draw_frame_row(int column, int row, char fill) {
  char cells[frame_width + 1];
  cells[0] = '\xde';
  std::memset(cells + 1, fill, frame_width - 2);
  cells[frame_width - 1] = '\xdd';
  cells[frame_width] = '\0';
  console::move_cursor(column, row);
  console::print_text("%s", cells);
}

}  // namespace

void draw_menu_bar() {
  for (const BarSegment& segment : bar_segments) {
    console::move_cursor(segment.left_column, 1);
    console::set_text_colour(8);
    console::set_back_colour(0);
    console::print_text("\xde");
    console::set_text_colour(0);
    console::set_back_colour(1);
    console::print_text("%s", segment.text);
    console::set_text_colour(15);
    console::print_text("\xde");
  }
  console::set_back_colour(1);
  for (int menu = 1; menu <= 4; ++menu) {
    const BarSegment& segment = bar_segments[menu - 1];
    console::move_cursor(segment.name_column, 1);
    console::set_text_colour(menu == current_menu ? 15 : 0);
    console::print_text("%s", segment.name);
  }
  console::set_back_colour(0);
  console::move_cursor(2, 1);
}

void draw_pulldown_frame(std::int16_t rows) {
  const int column = frame_left + pulldown_offset;
  console::set_text_colour(15);
  console::set_back_colour(0);
  draw_frame_row(column, frame_top, '\xdf');
  for (int row = frame_top + 1; row <= frame_top + rows; ++row) draw_frame_row(column, row, ' ');
  draw_frame_row(column, frame_top + rows + 1, '\xdc');
}

void draw_pulldown_item(std::int16_t item, std::string_view label, bool selected) {
  console::move_cursor(frame_left + pulldown_offset + item_indent, frame_top + item);
  console::set_text_colour(selected ? 15 : 6);
  console::set_back_colour(selected ? 1 : 0);
  console::print_text("%s", label);
}

}  // namespace services
