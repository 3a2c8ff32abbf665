// A headless backend that keeps a copy of the screen each time a key is taken (and, on
// request, at each pause), so a test can look back at every screen a run waited on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/screen/screen.h"

namespace testing_support {

struct ScreenLog : console::HeadlessBackend {
  std::vector<console::Screen> at_key;    // as each key was taken
  std::vector<console::Screen> at_pause;  // as each pause began, when keep_pauses is set
  bool keep_pauses = false;
  // Runs right after key number n (from 0) has been taken.
  std::function<void(std::size_t n)> after_key;

  std::uint16_t take_key() override {
    at_key.push_back(console::screen());
    const std::uint16_t key = HeadlessBackend::take_key();
    if (after_key) after_key(at_key.size() - 1);
    return key;
  }
  void sleep_ms(int ms) override {
    if (keep_pauses) at_pause.push_back(console::screen());
    HeadlessBackend::sleep_ms(ms);
  }
};

inline std::string text_at(const console::Screen& s, int column, int row, int length) {
  std::string text;
  for (int col = column; col < column + length; ++col)
    text += static_cast<char>(s.at(col, row).glyph);
  return text;
}
// A row's text with its trailing blanks cut.
inline std::string trimmed_row(const console::Screen& s, int row) {
  std::string text = text_at(s, 1, row, console::screen_columns);
  return text.erase(text.find_last_not_of(' ') + 1);
}
inline int fg(const console::Screen& s, int column, int row) {
  return console::foreground_of(s.at(column, row).attribute);
}
inline int bg(const console::Screen& s, int column, int row) {
  return console::background_of(s.at(column, row).attribute);
}

// What a user would see as the same: the same glyphs, a visible glyph in the same
// colours, a blank on the same background.
inline bool looks_same(const console::Screen& a, const console::Screen& b) {
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    const console::Cell x = a.cells[i];
    const console::Cell y = b.cells[i];
    if (x.glyph != y.glyph) return false;
    if (console::background_of(x.attribute) != console::background_of(y.attribute)) return false;
    if (x.glyph != ' ' &&
        console::foreground_of(x.attribute) != console::foreground_of(y.attribute)) {
      return false;
    }
  }
  return true;
}

// The menu whose name the bar shows in white, or 0 unless exactly one is white.
inline int open_menu(const console::Screen& s) {
  const int name_columns[] = {9, 29, 52, 70};
  int open = 0;
  int white = 0;
  for (int m = 1; m <= 4; ++m) {
    if (fg(s, name_columns[m - 1], 1) == 15) {
      open = m;
      ++white;
    }
  }
  return white == 1 ? open : 0;
}

// The row of the bottom edge of a frame at this column, or 0 when there is none.
inline int frame_bottom(const console::Screen& s, int column) {
  const std::string top = "\xde" + std::string(33, '\xdf') + "\xdd";
  if (text_at(s, column, 4, 35) != top) return 0;
  for (int row = 5; row <= 25; ++row) {
    if (s.at(column, row).glyph == 0xDE && s.at(column + 1, row).glyph == 0xDC) return row;
  }
  return 0;
}

// The highlighted item (white on blue at the item column), 0 when none is.
inline int selected_item(const console::Screen& s, int column, int items) {
  int selected = 0;
  for (int k = 1; k <= items; ++k) {
    if (bg(s, column, 4 + k) == 1 && fg(s, column, 4 + k) == 15) selected = selected == 0 ? k : -1;
  }
  return selected;
}

}  // namespace testing_support
