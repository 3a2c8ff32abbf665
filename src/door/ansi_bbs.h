// The screen model as ANSI-BBS, the language of a BBS caller's terminal: code page 437
// bytes as they are, ESC[r;cH to place them, SGR 0, 1 and 30-37 / 40-47 for colours.
// Keeps what the caller's screen shows, so each frame sends only the cells that look
// different, a run of them after one cursor move, and a colour change only when the
// next cell needs one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen/screen.h"

namespace door {

class AnsiBbsRenderer {
 public:
  // The bytes that turn the caller's screen into this one. The first frame clears the
  // caller's screen and sends every cell that is not blank.
  std::string frame(const console::Screen& screen);
  // The bytes that clear the caller's screen and leave its colours reset, for the BBS;
  // none when no frame was sent.
  std::string closing();

 private:
  void reach(std::string& out, const console::Screen& screen, int column, int row);
  void select(std::string& out, std::uint8_t attribute, bool blank);
  bool sendable_as_is(const console::Cell& cell) const;
  void put(std::string& out, const console::Cell& cell, int column);

  std::array<console::Cell, console::screen_columns * console::screen_rows> shown_{};
  bool painted_ = false;
  // The caller's cursor and colours; 0 and -1 while unknown: before the first frame,
  // and the cursor after a glyph in the last column, where terminals differ on the wrap.
  int column_ = 0, row_ = 0;
  int attribute_ = -1;
};

}  // namespace door
