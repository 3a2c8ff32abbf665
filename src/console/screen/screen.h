// The screen model: 80 x 25 cells of a code page 437 byte and a colour attribute, the
// cursor, the current colours, the window and the cursor shape. Every output operation
// changes this model and nothing else; a backend only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/base/format.h"

namespace console {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

// The attribute byte of a cell: background in bits 4..6, foreground in bits 0..3.
constexpr std::uint8_t make_attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F));
}
constexpr int foreground_of(std::uint8_t attribute) {
  return attribute & 0x0F;
}
constexpr int background_of(std::uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = make_attribute(7, 0);
  bool operator==(const Cell&) const = default;
};

// A cell that shows only its background: a space, NUL or the no-break space 0xFF.
constexpr bool is_blank(const Cell& cell) {
  return cell.glyph == ' ' || cell.glyph == 0x00 || cell.glyph == 0xFF;
}
// Two cells a user cannot tell apart: blanks on one background look the same whatever
// their foreground, so a display need not send one for the other.
constexpr bool looks_same(const Cell& a, const Cell& b) {
  if (is_blank(a) && is_blank(b)) return background_of(a.attribute) == background_of(b.attribute);
  return a == b;
}

enum class CursorShape { hidden, normal };

struct Window {
  int left = 1, top = 1, right = screen_columns, bottom = screen_rows;
  bool operator==(const Window&) const = default;
};

struct Screen {
  std::array<Cell, screen_columns * screen_rows> cells{};
  int column = 1;  // cursor, in screen coordinates (1-based)
  int row = 1;
  int foreground = 7;
  int background = 0;
  Window window;
  CursorShape cursor_shape = CursorShape::normal;
  bool operator==(const Screen&) const = default;

  Cell& at(int col, int line) {
    return cells[static_cast<std::size_t>((line - 1) * screen_columns + col - 1)];
  }
  const Cell& at(int col, int line) const {
    return cells[static_cast<std::size_t>((line - 1) * screen_columns + col - 1)];
  }
};

// The one screen of the program, to read: only the writer operations below change it.
const Screen& screen();
// Back to the state at start: blank cells in 7 on 0, cursor top-left, whole window.
void reset_screen();

void clear_screen();
void move_cursor(int column, int row);  // window-relative; outside the window: ignored
void set_text_colour(int colour);       // 0..15
void set_back_colour(int colour);       // 0..7
void put_char(char c);                  // "\n" down one row, same column; "\r" to column 1
void put_text(std::string_view text);   // put_char for each byte
// Each byte as its code page 437 picture, CR and LF included: text read from a data
// file moves the cursor only by being written, wrapping as put_char does.
void put_glyphs(std::string_view text);
int cursor_row();  // window-relative
int cursor_column();
void set_cursor_shape(CursorShape shape);
void set_window(int left, int top, int right, int bottom);

// The same writer in colours given with each call rather than the current ones: the
// ANSI driver keeps its colours apart from the program's.
void put_char(char c, std::uint8_t attribute);
// Writes c at the cursor and leaves the cursor where it is (the ANSI driver's last
// column with wrap off).
void put_char_in_place(char c, std::uint8_t attribute);
// The glyph of one cell (screen coordinates), its colours and the cursor left as they
// are: how a test marks a cell to see whether a screen draws over it.
void set_glyph(int column, int row, std::uint8_t glyph);
void erase_to_end_of_line(std::uint8_t attribute);  // from the cursor to the window's edge
void clear_screen(std::uint8_t attribute);

// Two bytes a cell (glyph, attribute), row by row; a buffer too small is filled as far
// as it goes, and restore reads no further than the buffer holds.
void save_rect(int left, int top, int right, int bottom, std::span<std::uint8_t> buffer);
void restore_rect(int left, int top, int right, int bottom, std::span<const std::uint8_t> buffer);

template <class... Args>
void print_text(std::string_view format_text, const Args&... args) {
  put_text(format(format_text, args...));
}

}  // namespace console
