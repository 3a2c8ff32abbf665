// The ANSI-BBS renderer: the exact bytes of a frame, a change sent as only the cells
// that look different, colours changed only when a cell needs it, and never a control
// byte from a cell. A small reader of the bytes (CUP, SGR, ED, glyphs) plays the
// caller's terminal, so each frame is checked by what it paints.
#include "console/ansi_bbs.h"

#include <gtest/gtest.h>

#include <string>

#include "console/palette.h"

namespace {

using console::AnsiBbsRenderer;
using console::Cell;
using console::make_attribute;
using console::Screen;

// A caller's screen: what the bytes paint, and how many glyphs they sent.
struct Caller {
  Screen screen;
  int glyphs_sent = 0;

  void apply(const std::string& bytes) {
    int bold = 0, fore = 7, back = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte != 0x1B) {
        ASSERT_GE(byte, 0x20) << "control byte " << int(byte) << " at " << i;
        ASSERT_NE(byte, 0x7F) << "DEL at " << i;
        ASSERT_LE(screen.column, console::screen_columns) << "glyph past the last column";
        screen.at(screen.column, screen.row) = {
            byte, make_attribute(console::palette::ansi_of_vga(fore) | bold, back)};
        ++screen.column;
        ++glyphs_sent;
        continue;
      }
      ASSERT_EQ(bytes[++i], '[');
      std::vector<int> numbers{0};
      for (++i; std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';'; ++i) {
        if (bytes[i] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
        }
      }
      switch (bytes[i]) {
        case 'H':  // CUP
          ASSERT_EQ(numbers.size(), 2u);
          screen.row = numbers[0];
          screen.column = numbers[1];
          break;
        case 'J':  // ED: the whole screen in the current colours
          ASSERT_EQ(numbers[0], 2);
          screen.cells.fill({' ', make_attribute(7, back)});
          break;
        case 'm':  // SGR
          for (int n : numbers) {
            if (n == 0)
              bold = 0, fore = 7, back = 0;
            else if (n == 1)
              bold = 8;
            else if (n >= 30 && n <= 37)
              fore = n - 30;
            else if (n >= 40 && n <= 47)
              back = console::palette::ansi_of_vga(n - 40);
            else
              FAIL() << "SGR " << n;
          }
          break;
        default:
          FAIL() << "sequence ending in " << bytes[i];
      }
    }
  }
};

bool blank(const Cell& cell) {
  return cell.glyph == ' ';
}

// The caller sees the model: the same glyphs, the same colours (a blank's foreground
// does not show), the cursor in its place.
void expect_shows(const Caller& caller, const Screen& model) {
  for (int row = 1; row <= console::screen_rows; ++row) {
    for (int column = 1; column <= console::screen_columns; ++column) {
      const Cell& seen = caller.screen.at(column, row);
      const Cell& wanted = model.at(column, row);
      EXPECT_EQ(seen.glyph, wanted.glyph) << column << "," << row;
      if (blank(wanted)) {
        EXPECT_EQ(console::background_of(seen.attribute), console::background_of(wanted.attribute))
            << column << "," << row;
      } else {
        EXPECT_EQ(seen.attribute, wanted.attribute) << column << "," << row;
      }
    }
  }
  EXPECT_EQ(caller.screen.row, model.row);
  EXPECT_EQ(caller.screen.column, model.column);
}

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
