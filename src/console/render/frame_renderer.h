// The one frame diff: the bytes that bring a far side from the picture it shows to the
// screen model, in the words of its profile. Only the cells whose look changed, each
// colour change as one SGR of only what changed, a blank sent in whatever colours are
// current when its background agrees (a blank shows nothing else, so a star among
// blanks costs one colour change, not two), and short gaps of unchanged cells written
// over rather than jumped. ECMA-48 cursor moves and SGR, which every terminal that can
// place the cursor takes. No I/O: a backend sends what it returns.
#pragma once

#include <string>
#include <utility>

#include "console/render/looks.h"
#include "console/render/profile.h"
#include "console/screen/screen.h"

namespace console::render {

// What the far side shows, as far as it is known: its cells, its colours, its cursor.
struct FarSide {
  bool known = false;  // false: nothing of it is known, the next frame starts afresh
  Looks cells{};
  palette::Pen pen{};
  bool pen_known = false;
  int column = 0, row = 0;  // where its cursor is; 0: not known
  bool cursor_visible = true;
  bool drawn = false;  // a frame has been sent since the start or the last closing
};

class FrameRenderer {
 public:
  explicit FrameRenderer(TerminalProfile profile) : profile_(std::move(profile)) {}

  // What to send so the far side shows screen; from then on that is what it shows.
  std::string frame(const Screen& screen);
  // The far side's picture, colours and cursor are no longer known (a resize, a notice
  // drawn over it).
  void forget() { shown_.known = false; }
  // Back to the far side's plain colours with the cursor shown, and for a profile that
  // says so its screen cleared; after it the next frame starts afresh. A far side that
  // clears on closing and was never drawn on gets nothing: it may not speak ANSI.
  std::string closing();

 private:
  void start(std::string& out);
  bool fits_pen(const Look& look) const;
  void move_to(std::string& out, int col, int row);
  void set_pen(std::string& out, const palette::Pen& target);
  void put(std::string& out, const Look& look);

  TerminalProfile profile_;
  FarSide shown_;
  Looks wanted_{};
};

}  // namespace console::render
