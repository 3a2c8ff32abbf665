// VGA colours to terminal colours by what the terminal can do, and the SGR sequences of
// the text left behind at the end of a run.
#include "console/screen/palette.h"

#include <gtest/gtest.h>

#include "console/screen/screen.h"

namespace {

using console::make_attribute;
using console::palette::ColourDepth;
namespace palette = console::palette;

struct DepthCase {
  int colours;
  const char* setting;
  ColourDepth depth;
  const char* no_colour = nullptr;
};

TEST(Palette, DepthByCapabilityAndSetting) {
  const DepthCase cases[] = {
      {256, nullptr, ColourDepth::xterm256},     {256, "terminal", ColourDepth::sixteen},
      {256, "Terminal", ColourDepth::xterm256},  {256, "", ColourDepth::xterm256},
      {88, nullptr, ColourDepth::sixteen},       {16, nullptr, ColourDepth::sixteen},
      {8, nullptr, ColourDepth::eight},          {8, "terminal", ColourDepth::eight},
      {2, nullptr, ColourDepth::none},           {-1, nullptr, ColourDepth::none},
      {256, nullptr, ColourDepth::none, "1"},    {16, "terminal", ColourDepth::none, "yes"},
      {256, nullptr, ColourDepth::xterm256, ""},
  };
  for (const DepthCase& c : cases) {
    EXPECT_EQ(palette::choose_depth(c.colours, c.setting, c.no_colour), c.depth)
        << c.colours << " colours, setting " << (c.setting ? c.setting : "unset") << ", NO_COLOR "
        << (c.no_colour ? c.no_colour : "unset");
  }
}

struct Rgb {
  int r, g, b;
};

// What an xterm shows for a colour index of its 6 x 6 x 6 cube and grey ramp.
Rgb xterm_colour(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  const int levels[6] = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// On a 256-colour terminal each VGA colour shows as the nearest colour the terminal has
// outside its user-set first sixteen (so a theme cannot turn blue into pink), and the
// same for text and background.
TEST(Palette, Xterm256UsesTheFixedIndices) {
  const Rgb vga_colours[16] = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  for (int vga = 0; vga < 16; ++vga) {
    const palette::TerminalColour shown = palette::foreground(vga, ColourDepth::xterm256);
    ASSERT_GE(shown.index, 16) << vga;
    ASSERT_LE(shown.index, 255) << vga;
    const Rgb wanted = vga_colours[vga];
    for (int other = 16; other <= 255; ++other) {
      EXPECT_LE(distance(xterm_colour(shown.index), wanted), distance(xterm_colour(other), wanted))
          << "VGA " << vga << " shows as " << shown.index << ", but " << other << " is nearer";
    }
    EXPECT_FALSE(shown.bold) << vga;
    if (vga < 8) {
      EXPECT_EQ(palette::background(vga, ColourDepth::xterm256).index, shown.index) << vga;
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

TEST(Palette, WithoutColoursNoColourIsSent) {
  EXPECT_EQ(palette::foreground(15, ColourDepth::none).index, -1);
  EXPECT_EQ(palette::background(4, ColourDepth::none).index, -1);
}

// Each highlight the screens draw, beside what stands around it: without colours the two
// must differ in reverse video, bold alone being too faint to tell by.
TEST(Palette, WithoutColoursEveryHighlightStandsOut) {
  struct Pair {
    const char* what;
    int highlight_fore, highlight_back, other_fore, other_back;
  };
  const Pair pairs[] = {
      {"pull-down item and article title", 15, 1, 6, 0},
      {"open menu name on the bar", 15, 1, 0, 1},
      {"search option", 4, 7, 2, 1},
      {"result row", 12, 0, 15, 0},
  };
  for (const Pair& p : pairs) {
    const palette::MonoLook highlight = palette::mono_look(p.highlight_fore, p.highlight_back);
    const palette::MonoLook other = palette::mono_look(p.other_fore, p.other_back);
    EXPECT_NE(highlight.reverse, other.reverse) << p.what;
  }
  // Plain text stays plain; dark text on a light ground is reversed; white is bold.
  EXPECT_FALSE(palette::mono_look(7, 0).bold || palette::mono_look(7, 0).reverse);
  EXPECT_TRUE(palette::mono_look(0, 7).reverse);
  EXPECT_TRUE(palette::mono_look(15, 0).bold);
}

struct SgrCase {
  int foreground, background;
  ColourDepth depth;
  const char* sgr;
};

TEST(Palette, SgrKeepsTheTerminalsOwnBackgroundForBlack) {
  const SgrCase cases[] = {
      {11, 0, ColourDepth::xterm256, "\x1b[0;38;5;87m"},
      {14, 1, ColourDepth::xterm256, "\x1b[0;38;5;227;48;5;19m"},
      {9, 0, ColourDepth::sixteen, "\x1b[0;94m"},
      {7, 4, ColourDepth::sixteen, "\x1b[0;37;41m"},
      {0, 7, ColourDepth::sixteen, "\x1b[0;30;47m"},
      {9, 0, ColourDepth::eight, "\x1b[0;1;34m"},
      {15, 1, ColourDepth::none, "\x1b[0;7m"},
      {15, 0, ColourDepth::none, "\x1b[0;1m"},
      {7, 0, ColourDepth::none, "\x1b[0m"},
      {4, 7, ColourDepth::none, "\x1b[0;7m"},
  };
  for (const SgrCase& c : cases) {
    EXPECT_EQ(palette::sgr_for(make_attribute(c.foreground, c.background), c.depth), c.sgr)
        << c.foreground << " on " << c.background;
  }
}

}  // namespace
