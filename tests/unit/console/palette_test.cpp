// VGA colours to terminal colours by what the terminal can do, and the SGR sequences of
// the text left behind at the end of a run.
#include "console/palette.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

using console::make_attribute;
using console::palette::ColourDepth;
namespace palette = console::palette;

// One row for choose_depth: the terminal's colour count, the user's setting (null when unset, as
// the failure message prints it) and the depth that must come out.
struct DepthCase {
  int colours;
  const char* setting;
  ColourDepth depth;
};

// Only the exact lower-case word "terminal" lowers 256 colours to sixteen; "Terminal" and the
// empty string count as no setting. The same word does not raise an 8-colour terminal. Counts
// between the steps fall to the lower one, so 88 gives sixteen and 2 gives none, as does -1.
TEST(Palette, DepthByCapabilityAndSetting) {
  const DepthCase cases[] = {
      {256, nullptr, ColourDepth::xterm256},    {256, "terminal", ColourDepth::sixteen},
      {256, "Terminal", ColourDepth::xterm256}, {256, "", ColourDepth::xterm256},
      {88, nullptr, ColourDepth::sixteen},      {16, nullptr, ColourDepth::sixteen},
      {8, nullptr, ColourDepth::eight},         {8, "terminal", ColourDepth::eight},
      {2, nullptr, ColourDepth::none},          {-1, nullptr, ColourDepth::none},
  };
  for (const DepthCase& c : cases) {
    EXPECT_EQ(palette::choose_depth(c.colours, c.setting), c.depth)
        << c.colours << " colours, setting " << (c.setting ? c.setting : "unset");
  }
}

TEST(Palette, Xterm256UsesTheFixedIndices) {
  // Every index is 16 or above, clear of the first sixteen colours, which a user's theme may
  // change. Index 19 is cube entry 3, blue at level 175, close to VGA blue at 170.
  const int indices[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(palette::foreground(vga, ColourDepth::xterm256).index, indices[vga]) << vga;
    EXPECT_FALSE(palette::foreground(vga, ColourDepth::xterm256).bold) << vga;
    // Backgrounds run from 0 to 7 only, and each must use the same index as the text colour of
    // that number.
    if (vga < 8) {
      EXPECT_EQ(palette::background(vga, ColourDepth::xterm256).index, indices[vga]) << vga;
    }
  }
}

struct SmallCase {
  int vga;
  int sixteen;
  int eight;
  bool eight_bold;
};

TEST(Palette, AnsiColoursSwapRedAndBlueAndBoldStandsForBrightOnEight) {
  // VGA holds blue in bit 0 and red in bit 2, ANSI the other way round: 1 becomes 4, 3 becomes 6,
  // while 2, 5 and 7 stay. Bright 9 is 8 + 1, so it becomes 8 + 4 = 12 on sixteen colours, and 4
  // with bold on eight.
  const SmallCase cases[] = {
      {0, 0, 0, false}, {1, 4, 4, false},  {2, 2, 2, false},  {3, 6, 6, false}, {4, 1, 1, false},
      {5, 5, 5, false}, {6, 3, 3, false},  {7, 7, 7, false},  {8, 8, 0, true},  {9, 12, 4, true},
      {12, 9, 1, true}, {14, 11, 3, true}, {15, 15, 7, true},
  };
  for (const SmallCase& c : cases) {
    EXPECT_EQ(palette::foreground(c.vga, ColourDepth::sixteen).index, c.sixteen) << c.vga;
    EXPECT_FALSE(palette::foreground(c.vga, ColourDepth::sixteen).bold) << c.vga;
    EXPECT_EQ(palette::foreground(c.vga, ColourDepth::eight).index, c.eight) << c.vga;
    EXPECT_EQ(palette::foreground(c.vga, ColourDepth::eight).bold, c.eight_bold) << c.vga;
    if (c.vga < 8) {
      EXPECT_EQ(palette::background(c.vga, ColourDepth::eight).index, c.eight) << c.vga;
    }
  }
}

TEST(Palette, WithoutColoursOnlyBrightShows) {
  // An index of -1 means that no colour is to be sent, which leaves bold as the only mark of a
  // bright colour.
  EXPECT_EQ(palette::foreground(15, ColourDepth::none).index, -1);
  EXPECT_TRUE(palette::foreground(15, ColourDepth::none).bold);
  EXPECT_FALSE(palette::foreground(7, ColourDepth::none).bold);
  EXPECT_EQ(palette::background(4, ColourDepth::none).index, -1);
}

struct SgrCase {
  int foreground, background;
  ColourDepth depth;
  const char* sgr;
};

TEST(Palette, SgrKeepsTheTerminalsOwnBackgroundForBlack) {
  // Each sequence starts with 0, so nothing carries over from earlier text. Background 0 adds no
  // code, but foreground 0 is sent as 30. Bright blue on sixteen colours is 90 + 4 = 94. Without
  // colours, a background other than black turns into reverse video, code 7.
  const SgrCase cases[] = {
      {11, 0, ColourDepth::xterm256, "\x1b[0;38;5;87m"},
      {14, 1, ColourDepth::xterm256, "\x1b[0;38;5;227;48;5;19m"},
      {9, 0, ColourDepth::sixteen, "\x1b[0;94m"},
      {7, 4, ColourDepth::sixteen, "\x1b[0;37;41m"},
      {0, 7, ColourDepth::sixteen, "\x1b[0;30;47m"},
      {9, 0, ColourDepth::eight, "\x1b[0;1;34m"},
      {15, 7, ColourDepth::none, "\x1b[0;1;7m"},
      {7, 0, ColourDepth::none, "\x1b[0m"},
      {4, 1, ColourDepth::none, "\x1b[0;7m"},
  };
  for (const SgrCase& c : cases) {
    EXPECT_EQ(palette::sgr_for(make_attribute(c.foreground, c.background), c.depth), c.sgr)
        << c.foreground << " on " << c.background;
  }
}

}  // namespace
