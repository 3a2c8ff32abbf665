// The screen model as ANSI-BBS, the language of a BBS caller's terminal: code page 437
// bytes as they are, ESC[r;cH to place them, SGR 0, 1 and 30-37 / 40-47 for colours.
// Keeps what the caller's screen shows, so each frame sends only the cells that look
// different, a run of them after one cursor move, and a colour change only when the
// next cell needs one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace console {

class AnsiBbsRenderer {
 public:
  // The bytes that turn the caller's screen into this one (the first frame paints all).
  std::string frame(const Screen& screen);
  // The bytes that clear the caller's screen and leave its colours reset, for the BBS.
  std::string closing();

 private:
  void move_to(std::string& out, int column, int row);
  void select(std::string& out, std::uint8_t attribute, bool blank);

  std::array<Cell, screen_columns * screen_rows> shown_{};
  bool painted_ = false;
  // The caller's cursor and colours; unknown before the first frame, and the cursor
  // after a glyph in the last column, where terminals differ on the wrap.
  int column_ = 0, row_ = 0;
  int attribute_ = -1;
};

}  // namespace console
