// The writer layer over the screen model: the only code that changes cells.
#include "console/screen/screen.h"

#include <algorithm>

namespace console {
namespace {

Screen the_screen;

std::uint8_t current_attribute() {
  return make_attribute(the_screen.foreground, the_screen.background);
}

// Columns outside the window keep their cells. In a window of one row the copying loop does not
// run, and the row is just blanked.
void scroll_window_up(std::uint8_t attribute) {
  Screen& s = the_screen;
  const Window& w = s.window;
  // Top to bottom, so that each line is read before it is overwritten; the other way round, the
  // bottom line would be copied into every row.
  for (int line = w.top; line < w.bottom; ++line) {
    for (int col = w.left; col <= w.right; ++col) s.at(col, line) = s.at(col, line + 1);
  }
  for (int col = w.left; col <= w.right; ++col) s.at(col, w.bottom) = Cell{' ', attribute};
}

void line_feed(std::uint8_t attribute) {
  // The column is left alone either way. On the window's bottom row the cursor stays and the text
  // moves up instead.
  if (the_screen.row < the_screen.window.bottom) {
    ++the_screen.row;
  } else {
    scroll_window_up(attribute);
  }
}

// Both corners belong to the rectangle, so left == right is one column wide. Callers check here
// first because Screen::at does no bounds check of its own.
bool rect_is_valid(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= screen_columns && bottom <= screen_rows &&
         left <= right && top <= bottom;
}

}  // namespace

const Screen& screen() {
  return the_screen;
}

void reset_screen() {
  the_screen = Screen{};
}

void clear_screen() {
  clear_screen(current_attribute());
}

void clear_screen(std::uint8_t attribute) {
  const Window& w = the_screen.window;
  for (int line = w.top; line <= w.bottom; ++line) {
    for (int col = w.left; col <= w.right; ++col) the_screen.at(col, line) = Cell{' ', attribute};
  }
  the_screen.column = w.left;
  the_screen.row = w.top;
}

void move_cursor(int column, int row) {
  const Window& w = the_screen.window;
  // Window coordinates start at 1: in a window whose left is 11, column 1 is screen column 11.
  const int col = w.left + column - 1;
  const int line = w.top + row - 1;
  if (column < 1 || row < 1 || col > w.right || line > w.bottom) return;
  the_screen.column = col;
  the_screen.row = line;
}

void set_text_colour(int colour) {
  // Higher bits are dropped, not refused: 16 becomes 0 here, and a background of 8 becomes 0
  // below.
  the_screen.foreground = colour & 0x0F;
}

void set_back_colour(int colour) {
  the_screen.background = colour & 0x07;
}

namespace {

// The cell at the cursor, then the cursor on, wrapping at the window's edge.
void put_glyph(char c, std::uint8_t attribute) {
  Screen& s = the_screen;
  put_char_in_place(c, attribute);
  // The wrap comes with the glyph in the last column, not with the one after it, so filling the
  // window's bottom right cell scrolls at once. put_char_in_place writes there without scrolling.
  if (s.column < s.window.right) {
    ++s.column;
  } else {
    s.column = s.window.left;
    line_feed(attribute);
  }
}

}  // namespace

void put_char(char c) {
  put_char(c, current_attribute());
}

void put_char(char c, std::uint8_t attribute) {
  if (c == '\n') {
    line_feed(attribute);
    return;
  }
  if (c == '\r') {
    the_screen.column = the_screen.window.left;
    return;
  }
  put_glyph(c, attribute);
}

void put_glyphs(std::string_view text) {
  for (char c : text) put_glyph(c, current_attribute());
}

void put_char_in_place(char c, std::uint8_t attribute) {
  the_screen.at(the_screen.column, the_screen.row) = Cell{static_cast<std::uint8_t>(c), attribute};
}

void set_glyph(int column, int row, std::uint8_t glyph) {
  // Checked against the whole screen, since this ignores the window.
  if (column < 1 || row < 1 || column > screen_columns || row > screen_rows) return;
  the_screen.at(column, row).glyph = glyph;
}

void erase_to_end_of_line(std::uint8_t attribute) {
  Screen& s = the_screen;
  for (int col = s.column; col <= s.window.right; ++col) s.at(col, s.row) = Cell{' ', attribute};
}

void put_text(std::string_view text) {
  for (char c : text) put_char(c);
}

int cursor_row() {
  // The inverse of move_cursor: screen row 5 in a window with top 3 is row 3.
  return the_screen.row - the_screen.window.top + 1;
}

int cursor_column() {
  return the_screen.column - the_screen.window.left + 1;
}

void set_cursor_shape(CursorShape shape) {
  the_screen.cursor_shape = shape;
}

void set_window(int left, int top, int right, int bottom) {
  // A bad rectangle leaves both the old window and the cursor as they were. A good one homes the
  // cursor but clears nothing.
  if (!rect_is_valid(left, top, right, bottom)) return;
  the_screen.window = Window{left, top, right, bottom};
  the_screen.column = left;
  the_screen.row = top;
}

void save_rect(int left, int top, int right, int bottom, std::span<std::uint8_t> buffer) {
  if (!rect_is_valid(left, top, right, bottom)) return;
  std::size_t i = 0;
  for (int line = top; line <= bottom; ++line) {
    // A cell is stored only when both its bytes fit: a buffer of 5 bytes takes two cells and its
    // last byte stays untouched.
    for (int col = left; col <= right && i + 1 < buffer.size(); ++col) {
      buffer[i++] = the_screen.at(col, line).glyph;
      buffer[i++] = the_screen.at(col, line).attribute;
    }
  }
}

void restore_rect(int left, int top, int right, int bottom, std::span<const std::uint8_t> buffer) {
  // The buffer holds no dimensions, so the rectangle must have the width it was saved with, or the
  // rows come back skewed. It may lie elsewhere.
  if (!rect_is_valid(left, top, right, bottom)) return;
  std::size_t i = 0;
  for (int line = top; line <= bottom; ++line) {
    for (int col = left; col <= right && i + 1 < buffer.size(); ++col) {
      the_screen.at(col, line) = Cell{buffer[i], buffer[i + 1]};
      i += 2;
    }
  }
}

}  // namespace console
