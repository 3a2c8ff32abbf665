#include "console/backends/terminal_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Cell;
using console::make_attribute;
using console::Screen;
using console::TerminalFrame;
using console::palette::ColourDepth;

constexpr char hide[] = "<hide>";
constexpr char show[] = "<show>";

// A hidden cursor and a row 3 that, from column 5, holds the runs, each in its colours.
struct Row {
  std::string text;
  std::uint8_t attribute;
};

Screen screen_with(std::initializer_list<Row> runs) {
  Screen screen;
  screen.cursor_shape = console::CursorShape::hidden;
  int col = 5;
  for (const Row& run : runs) {
    for (char c : run.text) screen.at(col++, 3) = Cell{static_cast<std::uint8_t>(c), run.attribute};
  }
  return screen;
}

TEST(TerminalFrame, TheFirstFrameClearsAndDrawsAllAndTheSameScreenAgainSendsNothing) {
  TerminalFrame frame(ColourDepth::xterm256, console::GlyphSet::ascii, hide, show);
  const Screen screen = screen_with({{"ab", make_attribute(15, 1)}});
  const std::string first = frame.frame(screen);
  EXPECT_TRUE(first.starts_with("\x1b[0m\x1b[H\x1b[2J"));
  EXPECT_NE(first.find("\x1b[38;5;231;48;5;19mab"), std::string::npos);
  EXPECT_TRUE(first.ends_with(hide));
  EXPECT_EQ(frame.frame(screen), "");
  frame.forget();
  EXPECT_EQ(frame.frame(screen), first);
}

// From a shown row to a new one: only what changed goes, each colour change once.
struct Change {
  const char* what;
  ColourDepth depth;
  std::initializer_list<Row> before, after;
  std::string sent;
};

TEST(TerminalFrame, OnlyChangedLooksAreSentInOneColourChangeEach) {
  const std::uint8_t frame_white = make_attribute(15, 0);
  const std::uint8_t blank_blue = make_attribute(9, 0);
  const std::uint8_t grey = make_attribute(7, 0);
  const Change changes[] = {
      {"a blank that only changed its foreground",
       ColourDepth::xterm256,
       {{"  x", frame_white}},
       {{"  ", blank_blue}, {"x", frame_white}},
       ""},
      {"a star back among blanks: one change, to its colour",
       ColourDepth::xterm256,
       {{"\xdf\xdf\xdf\xdf\xdf", frame_white}},
       {{"  ", blank_blue}, {"\xfa", make_attribute(12, 0)}, {"  ", blank_blue}},
       "\x1b[3;5H  \x1b[38;5;203m.  "},
      {"sixteen colours: the ANSI number",
       ColourDepth::sixteen,
       {{"\xdf\xdf\xdf", frame_white}},
       {{" ", blank_blue}, {"\xfa", make_attribute(12, 0)}, {" ", blank_blue}},
       "\x1b[3;5H \x1b[91m. "},
      {"a short unchanged gap in the same colours is written over",
       ColourDepth::xterm256,
       {{"abcd", grey}},
       {{"AbcD", grey}},
       "\x1b[3;5HAbcD"},
      {"a long unchanged gap is jumped",
       ColourDepth::xterm256,
       {{"abcdefgh", grey}},
       {{"AbcdefgH", grey}},
       "\x1b[3;5HA\x1b[6CH"},
      {"only the background changes",
       ColourDepth::xterm256,
       {{"ab", grey}},
       {{"ab", make_attribute(7, 1)}},
       "\x1b[3;5H\x1b[48;5;19mab"},
  };
  for (const Change& change : changes) {
    TerminalFrame frame(change.depth, console::GlyphSet::ascii, hide, show);
    frame.frame(screen_with(change.before));
    // The first frame leaves the terminal in the colours of its last cell, grey on black.
    EXPECT_EQ(frame.frame(screen_with(change.after)), change.sent) << change.what;
  }
}

TEST(TerminalFrame, TheCursorIsPlacedOnlyWhenItShows) {
  TerminalFrame frame(ColourDepth::xterm256, console::GlyphSet::ascii, hide, show);
  Screen screen = screen_with({});
  frame.frame(screen);
  screen.cursor_shape = console::CursorShape::normal;
  screen.column = 7;
  screen.row = 9;
  EXPECT_EQ(frame.frame(screen), std::string("\x1b[9;7H") + show);
  screen.cursor_shape = console::CursorShape::hidden;
  screen.column = 1;
  EXPECT_EQ(frame.frame(screen), hide);
}

}  // namespace

// Without colours a blank pads the text beside it: a highlight's padding is reversed with
// it, a row's gaps go with the row, and blanks that pad nothing on black stay plain.
TEST(TerminalFrame, WithoutColoursABlankTakesTheLookOfTheTextItPads) {
  Screen screen;
  screen.cursor_shape = console::CursorShape::hidden;
  const auto put = [&](int col, int row, const std::string& text, std::uint8_t attribute) {
    for (char c : text) screen.at(col++, row) = Cell{static_cast<std::uint8_t>(c), attribute};
  };
  // A bar: the open menu's name white on blue inside blue padding, another name black on blue.
  put(1, 3, "  Kes  ", make_attribute(0, 1));
  put(3, 3, "Kes", make_attribute(15, 1));
  put(8, 3, "|", make_attribute(8, 0));
  put(9, 3, "  Adv ", make_attribute(0, 1));
  // A highlighted row in light red with its gaps, then white text.
  put(1, 4, " 1. Ak  ", make_attribute(12, 0));
  put(9, 4, "x", make_attribute(15, 0));
  // A row cleared in light red, padding nothing.
  put(1, 5, std::string(80, ' '), make_attribute(12, 0));

  TerminalFrame frame(ColourDepth::none, console::GlyphSet::ascii, hide, show);
  const std::string sent = frame.frame(screen);
  const std::string rest = std::string(66, ' ');
  EXPECT_NE(sent.find("\x1b[3;1H\x1b[7m  Kes  \x1b[0m|  Adv " + rest + "\x1b[4;1H"),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[4;1H\x1b[7m 1. Ak  \x1b[0;1mx" + std::string(71, ' ') + "\x1b[5;1H" +
                      std::string(80, ' ') + "\x1b[6;1H"),
            std::string::npos);
}
