// The bytes that bring a terminal from the picture it shows to the screen model: only
// the cells whose look changed, each colour change as one SGR of only what changed, a
// blank sent in whatever colours are current when its background agrees (a blank shows
// nothing else, so a star among blanks costs one colour change, not two), and short gaps
// of unchanged cells written over rather than jumped.
// ECMA-48 cursor moves and SGR, which every terminal that can place the cursor takes;
// the cursor's visibility goes by the terminal's own strings. Without colours a blank
// takes the look of the text it pads, so a highlight's padding is one with its text.
#pragma once

#include <array>
#include <string>

#include "console/screen/palette.h"
#include "console/screen/screen.h"
#include "console/screen/screen_text.h"

namespace console {

class TerminalFrame {
 public:
  TerminalFrame(palette::ColourDepth depth, GlyphSet glyphs, std::string hide_cursor,
                std::string show_cursor);

  // What to send so the terminal shows screen; from then on that is what it shows. The
  // first frame, and the first after forget(), clears the terminal and draws it all.
  std::string frame(const Screen& screen);
  // The terminal's picture, colours and cursor are no longer known (a resize, a notice
  // drawn over it).
  void forget() { known_ = false; }
  // Back to the terminal's plain colours with the cursor shown, before giving it back.
  std::string plain() const;

 private:
  // A cell as the terminal is to show it.
  struct Look {
    std::uint8_t glyph = ' ';
    palette::Pen pen;
  };
  using Looks = std::array<Look, screen_columns * screen_rows>;

  void look_at(const Screen& screen);
  bool same_look(const Look& a, const Look& b) const;
  // Whether the cell can go out in the current pen and still look as it should.
  bool fits_pen(const Look& look) const;
  void move_to(std::string& out, int col, int row);
  void set_pen(std::string& out, const Look& look);
  void put(std::string& out, const Look& look);

  palette::ColourDepth depth_;
  GlyphSet glyphs_;
  std::string hide_cursor_, show_cursor_;
  bool known_ = false;
  Looks shown_{};
  Looks wanted_{};
  palette::Pen pen_{};
  bool pen_known_ = false;
  int column_ = 0, row_ = 0;  // where the terminal's cursor is; 0: not known
  bool cursor_visible_ = true;
};

}  // namespace console
