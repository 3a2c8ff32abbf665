// The ANSI-BBS renderer: the exact bytes of a frame, a change sent as only the cells
// that look different, colours changed only when a cell needs it, and never a control
// byte from a cell. A small reader of the bytes (CUP, SGR, ED, glyphs) plays the
// caller's terminal, so each frame is checked by what it paints.
#include "door/ansi_bbs.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ansi_bbs_caller.h"

namespace {

using console::Cell;
using console::make_attribute;
using console::Screen;
using door::AnsiBbsRenderer;
using testing_support::Caller;
using testing_support::expect_shows;

void write(Screen& screen, int column, int row, std::string_view text, int fore, int back) {
  for (char c : text) {
    screen.at(column++, row) = {static_cast<std::uint8_t>(c), make_attribute(fore, back)};
  }
}

TEST(AnsiBbs, FirstFrameClearsThenSendsOnlyWhatIsNotBlank) {
  Screen model;
  write(model, 1, 1, "Hi", 15, 1);
  write(model, 79, 2, "ok", 4, 0);
  model.column = 3;
  model.row = 1;
  AnsiBbsRenderer renderer;
  EXPECT_EQ(renderer.frame(model),
            "\x1b[0;37;40m\x1b[2J"       // clear in known colours
            "\x1b[1;1H\x1b[1;44mHi"      // bright white on blue
            "\x1b[2;79H\x1b[0;31;40mok"  // bold off only by a reset
            "\x1b[1;3H");
}

TEST(AnsiBbs, UnchangedScreenSendsNothingAndSameLookingBlanksStay) {
  Screen model;
  write(model, 10, 5, "menu", 0, 7);
  AnsiBbsRenderer renderer;
  renderer.frame(model);
  EXPECT_EQ(renderer.frame(model), "");
  // A blank in another foreground on the same background looks the same.
  model.at(30, 9).attribute = make_attribute(12, 0);
  model.at(31, 9).glyph = 0x00;
  EXPECT_EQ(renderer.frame(model), "");
}

TEST(AnsiBbs, OneChangeSendsOnlyTheChangedCellsAndKeepsTheLastColour) {
  Screen model;
  for (int row = 1; row <= console::screen_rows; ++row)
    write(model, 1, row, std::string(80, '.'), 8, 0);
  write(model, 20, 5, " Complete List ", 15, 1);
  write(model, 20, 6, " Telnet Sites  ", 0, 7);
  AnsiBbsRenderer renderer;
  Caller caller;
  caller.apply(renderer.frame(model));
  expect_shows(caller, model);

  // The bar moves down one item: two rows of fifteen cells change their colours.
  write(model, 20, 5, " Complete List ", 0, 7);
  write(model, 20, 6, " Telnet Sites  ", 15, 1);
  const std::string change = renderer.frame(model);
  EXPECT_EQ(change,
            "\x1b[5;20H\x1b[0;30;47m Complete List "
            "\x1b[6;20H\x1b[1;37;44m Telnet Sites  "
            "\x1b[1;1H");
  caller.glyphs_sent = 0;
  caller.apply(change);
  expect_shows(caller, model);
  EXPECT_EQ(caller.glyphs_sent, 30);
}

TEST(AnsiBbs, ShortGapsAreSentAgainRatherThanJumpedWhenTheyNeedNoColour) {
  Screen model;
  AnsiBbsRenderer renderer;
  renderer.frame(model);
  write(model, 1, 3, "a", 7, 0);
  write(model, 4, 3, "b", 7, 0);   // two blanks between: sent again
  write(model, 40, 3, "c", 7, 0);  // far: a cursor move
  write(model, 42, 3, "d", 7, 0);
  write(model, 41, 3, "-", 2, 0);  // a gap in another colour: its own colour
  model.column = 1;
  model.row = 3;
  Caller caller;
  caller.apply("\x1b[0;37;40m\x1b[2J");
  const std::string change = renderer.frame(model);
  EXPECT_EQ(change, "\x1b[3;1Ha  b\x1b[3;40Hc\x1b[32m-\x1b[37md\x1b[3;1H");
  caller.apply(change);
  expect_shows(caller, model);
}

TEST(AnsiBbs, NoCellEverSendsAControlByte) {
  Screen model;
  for (int value = 0; value < 256; ++value) {
    model.at(1 + value % 80, 1 + value / 80) = {static_cast<std::uint8_t>(value),
                                                make_attribute(value % 16, value % 8)};
  }
  AnsiBbsRenderer renderer;
  Caller caller;
  caller.apply(renderer.frame(model));            // fails on any byte below 0x20 or DEL
  EXPECT_EQ(caller.screen.at(2, 1).glyph, 'o');   // ☺
  EXPECT_EQ(caller.screen.at(28, 1).glyph, '<');  // ←, never ESC
  EXPECT_EQ(caller.screen.at(48, 2).glyph, '^');  // ⌂
  EXPECT_EQ(caller.screen.at(1 + 0xB3 % 80, 1 + 0xB3 / 80).glyph, 0xB3);  // CP437 as it is
}

TEST(AnsiBbs, TheLastColumnLeavesTheCursorUnknown) {
  Screen model;
  AnsiBbsRenderer renderer;
  renderer.frame(model);
  write(model, 80, 4, "x", 7, 0);
  write(model, 1, 5, "y", 7, 0);
  model.column = 2;
  model.row = 5;
  // Terminals differ on the wrap after column 80, so the next row is reached by CUP.
  EXPECT_EQ(renderer.frame(model), "\x1b[4;80Hx\x1b[5;1Hy");
}

TEST(AnsiBbs, ClosingClearsInResetColoursAndTheNextFramePaintsAgain) {
  Screen model;
  write(model, 1, 1, "x", 14, 4);
  AnsiBbsRenderer renderer;
  EXPECT_EQ(renderer.closing(), "");  // nothing drawn yet: a plain-text caller gets nothing
  renderer.frame(model);
  EXPECT_EQ(renderer.closing(), "\x1b[0m\x1b[2J\x1b[1;1H");
  EXPECT_EQ(renderer.frame(model), "\x1b[0;37;40m\x1b[2J\x1b[1;1H\x1b[1;33;41mx\x1b[1;1H");
}

}  // namespace
