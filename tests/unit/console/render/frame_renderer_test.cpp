// The one frame diff through every profile: a table of (last frame, next frame) pairs,
// each checked by what a small terminal of the test's own paints from the bytes (the
// model's cells as the profile shows them, the cursor in its place or hidden) and by
// how many bytes a change costs; then the exact bytes of the cases that say why the
// diff is as it is.
#include "console/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/render/profiles.h"
#include "support/far_terminal.h"

namespace {

using console::Cell;
using console::make_attribute;
using console::Screen;
using console::palette::ColourDepth;
using console::render::FrameRenderer;
using console::render::GlyphEncoding;
using console::render::TerminalProfile;
using testing_support::FarTerminal;

constexpr char hide[] = "\x1b[?25l";
constexpr char show[] = "\x1b[?25h";

struct NamedProfile {
  const char* name;
  TerminalProfile profile;
};

std::vector<NamedProfile> every_profile() {
  using console::render::terminal_profile;
  return {
      {"terminal, 256 colours",
       terminal_profile(ColourDepth::xterm256, GlyphEncoding::utf8, hide, show)},
      {"terminal, 16 colours",
       terminal_profile(ColourDepth::sixteen, GlyphEncoding::utf8, hide, show)},
      {"terminal, 8 colours",
       terminal_profile(ColourDepth::eight, GlyphEncoding::utf8, hide, show)},
      {"terminal, no colours",
       terminal_profile(ColourDepth::none, GlyphEncoding::utf8, hide, show)},
      {"terminal, ASCII",
       terminal_profile(ColourDepth::xterm256, GlyphEncoding::ascii, hide, show)},
      {"door", console::render::ansi_bbs_profile()},
      {"browser", console::render::browser_profile()},
  };
}

void write(Screen& screen, int col, int row, std::string_view text, int fore, int back) {
  for (char c : text)
    screen.at(col++, row) = {static_cast<std::uint8_t>(c), make_attribute(fore, back)};
}

Screen hidden_cursor() {
  Screen screen;
  screen.cursor_shape = console::CursorShape::hidden;
  return screen;
}

// A menu bar over a backdrop of stars, a pull-down with its frame and the first item
// highlighted: what most keys change a part of.
Screen menu_screen(int selected) {
  Screen screen = hidden_cursor();
  for (int row = 2; row <= console::screen_rows; ++row) {
    for (int col = 1 + row % 7; col <= 80; col += 9)
      screen.at(col, row) = {0xFA, make_attribute(8, 0)};
  }
  write(screen, 1, 1, std::string(80, ' '), 0, 1);
  write(screen, 3, 1, " Kestriad ", 15, 1);
  write(screen, 14, 1, " Advice ", 0, 1);
  write(screen, 3, 2, "\xc9" + std::string(17, '\xcd') + "\xbb", 15, 0);
  const char* items[] = {" Complete List   ", " Telnet Sites    ", " BBS Finder      "};
  for (int k = 0; k < 3; ++k) {
    write(screen, 3, 3 + k, "\xba", 15, 0);
    if (k == selected) {
      write(screen, 4, 3 + k, items[k], 15, 1);
    } else {
      write(screen, 4, 3 + k, items[k], 6, 0);
    }
    write(screen, 21, 3 + k, "\xba", 15, 0);
  }
  write(screen, 3, 6, "\xc8" + std::string(17, '\xcd') + "\xbc", 15, 0);
  return screen;
}

// A page of text, each row of its own, from first on.
Screen text_page(int first) {
  Screen screen = hidden_cursor();
  for (int row = 2; row <= 24; ++row) {
    const std::string line = "Line " + std::to_string(first + row) + " of an article on the BBS " +
                             std::string(static_cast<std::size_t>((first + row) % 30), '-');
    write(screen, 1, row, line, 7, 0);
  }
  write(screen, 1, 25, " PgUp PgDn Esc ", 0, 7);
  return screen;
}

// Every code page 437 value, in every pair of colours.
Screen every_glyph() {
  Screen screen = hidden_cursor();
  for (int value = 0; value < 256; ++value) {
    screen.at(1 + value % 80, 1 + value / 80) = {static_cast<std::uint8_t>(value),
                                                 make_attribute(value % 16, value / 16 % 8)};
  }
  return screen;
}

int changed_looks(const Screen& last, const Screen& next, ColourDepth depth) {
  console::render::Looks a, b;
  console::render::looks_of(last, depth, a);
  console::render::looks_of(next, depth, b);
  int changed = 0;
  for (std::size_t k = 0; k < a.size(); ++k) changed += !console::render::same_look(a[k], b[k]);
  return changed;
}

struct FramePair {
  const char* what;
  Screen last, next;
  bool key = false;  // a key's change, held to at most 4 bytes a changed cell
};

std::vector<FramePair> frame_pairs() {
  std::vector<FramePair> pairs;
  pairs.push_back({"the first screen", Screen{}, menu_screen(0)});
  pairs.push_back({"the highlight down one item", menu_screen(0), menu_screen(1), true});
  pairs.push_back({"the highlight up one item", menu_screen(2), menu_screen(1), true});
  pairs.push_back({"a page down", text_page(0), text_page(23), true});
  pairs.push_back({"the menu from a page", text_page(0), menu_screen(0)});
  pairs.push_back({"every glyph in every colour", menu_screen(0), every_glyph()});
  Screen cursor = menu_screen(0);
  cursor.cursor_shape = console::CursorShape::normal;
  cursor.column = 40;
  cursor.row = 12;
  write(cursor, 30, 12, "Name: ", 14, 0);
  pairs.push_back({"a prompt shows the cursor", menu_screen(0), cursor});
  pairs.push_back({"and hides it again", cursor, menu_screen(0)});
  Screen edge = menu_screen(0);
  write(edge, 80, 10, "x", 12, 0);
  write(edge, 1, 11, "y", 12, 0);
  pairs.push_back({"a glyph in the last column, then the next row's first", menu_screen(0), edge});
  Screen blanks = menu_screen(1);
  for (Cell& cell : blanks.cells) {
    if (cell.glyph == ' ')
      cell.attribute = make_attribute(12, console::background_of(cell.attribute));
  }
  pairs.push_back({"blanks that only change their foreground", menu_screen(1), blanks});
  return pairs;
}

TEST(FrameRenderer, EveryPairThroughEveryProfilePaintsTheModelInFewBytes) {
  for (const NamedProfile& named : every_profile()) {
    for (const FramePair& pair : frame_pairs()) {
      SCOPED_TRACE(std::string(named.name) + ": " + pair.what);
      FrameRenderer renderer(named.profile);
      FarTerminal far(named.profile.glyphs);
      far.apply(renderer.frame(pair.last));
      testing_support::expect_shows(far, pair.last, named.profile);
      const std::string change = renderer.frame(pair.next);
      far.apply(change);
      testing_support::expect_shows(far, pair.next, named.profile);
      const int changed = changed_looks(pair.last, pair.next, named.profile.depth);
      if (pair.key) {
        EXPECT_GT(changed, 0);
        EXPECT_LE(change.size(), 4u * static_cast<std::size_t>(changed))
            << changed << " cells changed";
      }
      if (changed == 0 && pair.last.cursor_shape == pair.next.cursor_shape) {
        EXPECT_EQ(change, "");
      }
      EXPECT_EQ(renderer.frame(pair.next), "") << "the same screen again";
      // Lost and drawn again, it is the same picture.
      renderer.forget();
      FarTerminal again(named.profile.glyphs);
      again.apply(renderer.frame(pair.next));
      testing_support::expect_shows(again, pair.next, named.profile);
      if (HasFailure()) return;
    }
  }
}

// A change as it comes off a connection, cut at every few bytes, paints the same.
TEST(FrameRenderer, BytesSplitAnywhereDecodeTheSame) {
  for (const NamedProfile& named : every_profile()) {
    SCOPED_TRACE(named.name);
    FrameRenderer renderer(named.profile);
    const std::string bytes = renderer.frame(every_glyph());
    for (std::size_t cut : {1u, 2u, 5u, 7u}) {
      FarTerminal far(named.profile.glyphs);
      for (std::size_t at = 0; at < bytes.size(); at += cut) far.feed(bytes.substr(at, cut));
      testing_support::expect_shows(far, every_glyph(), named.profile);
    }
  }
}

// What the browser and the local terminal in UTF-8 show for every value is its Unicode
// glyph, the pictures of the control range too; the door sends no control byte at all.
TEST(FrameRenderer, GlyphsInEachEncoding) {
  const Screen screen = every_glyph();
  for (const NamedProfile& named : every_profile()) {
    SCOPED_TRACE(named.name);
    FrameRenderer renderer(named.profile);
    FarTerminal far(named.profile.glyphs);
    far.apply(renderer.frame(screen));  // fails on any control byte but ESC
    const auto glyph_of = [&](int value) { return far.at(1 + value % 80, 1 + value / 80).glyph; };
    switch (named.profile.glyphs) {
      case GlyphEncoding::utf8:
        EXPECT_EQ(glyph_of(0x01), U'\u263A');  // ☺
        EXPECT_EQ(glyph_of(0x1B), U'\u2190');  // ←
        EXPECT_EQ(glyph_of(0x7F), U'\u2302');  // ⌂
        EXPECT_EQ(glyph_of(0xB3), U'\u2502');  // │
        break;
      case GlyphEncoding::cp437:
        EXPECT_EQ(glyph_of(0x01), U'o');
        EXPECT_EQ(glyph_of(0x1B), U'<');  // never ESC
        EXPECT_EQ(glyph_of(0x7F), U'^');
        EXPECT_EQ(glyph_of(0xB3), char32_t{0xB3});  // code page 437 as it is
        break;
      case GlyphEncoding::ascii:
        EXPECT_EQ(glyph_of(0xB3), U'|');
        EXPECT_EQ(glyph_of(0xDB), U'#');
        break;
    }
  }
}

TEST(FrameRenderer, TheBrowserGetsThePalettesOwnColours) {
  Screen screen = hidden_cursor();
  write(screen, 1, 1, "x", 6, 1);
  FrameRenderer renderer(console::render::browser_profile());
  // Brown on blue, then the grey on black of the rest.
  EXPECT_TRUE(renderer.frame(screen).starts_with(
      "\x1b[0m\x1b[H\x1b[2J\x1b[38;2;170;85;0;48;2;0;0;170mx\x1b[38;2;170;170;170;48;2;0;0;0m "));
}

// From a shown row to a new one on the local terminal: only what changed goes, each
// colour change once.
struct Change {
  const char* what;
  ColourDepth depth;
  std::function<void(Screen&)> before, after;
  std::string sent;
};

TEST(FrameRenderer, OnTheTerminalOnlyChangedLooksAreSentInOneColourChangeEach) {
  const int white = 15, blue = 9, grey = 7;
  const Change changes[] = {
      {"a blank that only changed its foreground", ColourDepth::xterm256,
       [&](Screen& s) { write(s, 5, 3, "  x", white, 0); },
       [&](Screen& s) { write(s, 5, 3, "  ", blue, 0), write(s, 7, 3, "x", white, 0); }, ""},
      {"a star back among blanks: one change, to its colour", ColourDepth::xterm256,
       [&](Screen& s) { write(s, 5, 3, "\xdf\xdf\xdf\xdf\xdf", white, 0); },
       [&](Screen& s) {
         write(s, 5, 3, "  ", blue, 0), write(s, 7, 3, "\xfa", 12, 0),
             write(s, 8, 3, "  ", blue, 0);
       },
       "\x1b[3;5H  \x1b[38;5;203m.  "},
      {"sixteen colours: the ANSI number", ColourDepth::sixteen,
       [&](Screen& s) { write(s, 5, 3, "\xdf\xdf\xdf", white, 0); },
       [&](Screen& s) {
         write(s, 5, 3, " ", blue, 0), write(s, 6, 3, "\xfa", 12, 0), write(s, 7, 3, " ", blue, 0);
       },
       "\x1b[3;5H \x1b[91m. "},
      {"a short unchanged gap in the same colours is written over", ColourDepth::xterm256,
       [&](Screen& s) { write(s, 5, 3, "abcd", grey, 0); },
       [&](Screen& s) { write(s, 5, 3, "AbcD", grey, 0); }, "\x1b[3;5HAbcD"},
      {"a long unchanged gap is jumped", ColourDepth::xterm256,
       [&](Screen& s) { write(s, 5, 3, "abcdefgh", grey, 0); },
       [&](Screen& s) { write(s, 5, 3, "AbcdefgH", grey, 0); }, "\x1b[3;5HA\x1b[6CH"},
      {"only the background changes", ColourDepth::xterm256,
       [&](Screen& s) { write(s, 5, 3, "ab", grey, 0); },
       [&](Screen& s) { write(s, 5, 3, "ab", grey, 1); }, "\x1b[3;5H\x1b[48;5;19mab"},
  };
  for (const Change& change : changes) {
    FrameRenderer renderer(
        console::render::terminal_profile(change.depth, GlyphEncoding::ascii, hide, show));
    Screen before = hidden_cursor(), after = hidden_cursor();
    change.before(before);
    change.after(after);
    const std::string first = renderer.frame(before);
    EXPECT_TRUE(first.starts_with("\x1b[0m\x1b[H\x1b[2J")) << change.what;
    EXPECT_TRUE(first.ends_with(hide)) << change.what;
    // The first frame leaves the terminal in the colours of its last cell, grey on black.
    EXPECT_EQ(renderer.frame(after), change.sent) << change.what;
  }
}

TEST(FrameRenderer, TheCursorIsPlacedOnlyWhenItShows) {
  for (const NamedProfile& named : every_profile()) {
    SCOPED_TRACE(named.name);
    FrameRenderer renderer(named.profile);
    Screen screen = hidden_cursor();
    renderer.frame(screen);
    screen.cursor_shape = console::CursorShape::normal;
    screen.column = 7;
    screen.row = 9;
    EXPECT_EQ(renderer.frame(screen), std::string("\x1b[9;7H") + show);
    screen.cursor_shape = console::CursorShape::hidden;
    screen.column = 1;
    EXPECT_EQ(renderer.frame(screen), hide);
  }
}

// Without colours a blank pads the text beside it: a highlight's padding is reversed with
// it, a row's gaps go with the row, and blanks that pad nothing on black stay plain.
TEST(FrameRenderer, WithoutColoursABlankTakesTheLookOfTheTextItPads) {
  Screen screen = hidden_cursor();
  // A bar: the open menu's name white on blue inside blue padding, another name black on blue.
  write(screen, 1, 3, "  Kes  ", 0, 1);
  write(screen, 3, 3, "Kes", 15, 1);
  write(screen, 8, 3, "|", 8, 0);
  write(screen, 9, 3, "  Adv ", 0, 1);
  // A highlighted row in light red with its gaps, then white text.
  write(screen, 1, 4, " 1. Ak  ", 12, 0);
  write(screen, 9, 4, "x", 15, 0);
  // A row cleared in light red, padding nothing.
  write(screen, 1, 5, std::string(80, ' '), 12, 0);

  FrameRenderer renderer(
      console::render::terminal_profile(ColourDepth::none, GlyphEncoding::ascii, hide, show));
  const std::string sent = renderer.frame(screen);
  const std::string rest = std::string(66, ' ');
  EXPECT_NE(sent.find("\x1b[3;1H\x1b[7m  Kes  \x1b[0m|  Adv " + rest + "\x1b[4;1H"),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[4;1H\x1b[7m 1. Ak  \x1b[0;1mx" + std::string(71, ' ') + "\x1b[5;1H" +
                      std::string(80, ' ') + "\x1b[6;1H"),
            std::string::npos);
}

// The door: the caller's screen is cleared in grey on black, so only what is not blank
// on black is sent; bright is bold, and only a reset turns bold off.
TEST(FrameRenderer, TheDoorsFirstFrameClearsThenSendsOnlyWhatIsNotBlank) {
  Screen model = hidden_cursor();
  write(model, 1, 1, "Hi", 15, 1);
  write(model, 79, 2, "ok", 4, 0);
  FrameRenderer renderer(console::render::ansi_bbs_profile());
  EXPECT_EQ(renderer.frame(model),
            "\x1b[0;37;40m\x1b[2J"       // clear in known colours
            "\x1b[1;1H\x1b[1;44mHi"      // bright white on blue
            "\x1b[2;79H\x1b[0;31;40mok"  // bold off only by a reset
            "\x1b[?25l");
}

TEST(FrameRenderer, TheDoorSendsShortGapsAgainWhenTheyNeedNoColour) {
  Screen model = hidden_cursor();
  FrameRenderer renderer(console::render::ansi_bbs_profile());
  renderer.frame(model);
  write(model, 1, 3, "a", 7, 0);
  write(model, 4, 3, "b", 7, 0);   // two blanks between: sent again
  write(model, 40, 3, "c", 7, 0);  // far: a cursor move
  write(model, 42, 3, "d", 7, 0);
  write(model, 41, 3, "-", 2, 0);  // a gap in another colour: its own colour
  EXPECT_EQ(renderer.frame(model), "\x1b[3;1Ha  b\x1b[35Cc\x1b[32m-\x1b[37md");
}

TEST(FrameRenderer, TheLastColumnLeavesTheCursorUnknown) {
  Screen model = hidden_cursor();
  FrameRenderer renderer(console::render::ansi_bbs_profile());
  renderer.frame(model);
  write(model, 80, 4, "x", 7, 0);
  write(model, 1, 5, "y", 7, 0);
  // Terminals differ on the wrap after column 80, so the next row is reached by CUP.
  EXPECT_EQ(renderer.frame(model), "\x1b[4;80Hx\x1b[5;1Hy");
}

TEST(FrameRenderer, ClosingGivesTheCursorBackAndClearsWhereTheProfileSays) {
  Screen model = hidden_cursor();
  write(model, 1, 1, "x", 14, 4);
  FrameRenderer door(console::render::ansi_bbs_profile());
  EXPECT_EQ(door.closing(), "");  // nothing drawn yet: a plain-text caller gets nothing
  door.frame(model);
  EXPECT_EQ(door.closing(), std::string("\x1b[0m\x1b[2J\x1b[H") + show);
  EXPECT_EQ(door.frame(model), "\x1b[0;37;40m\x1b[2J\x1b[1;1H\x1b[1;33;41mx\x1b[?25l");

  FrameRenderer browser(console::render::browser_profile());
  browser.frame(model);
  EXPECT_EQ(browser.closing(), std::string("\x1b[0m\x1b[2J\x1b[H") + show);

  FrameRenderer terminal(
      console::render::terminal_profile(ColourDepth::sixteen, GlyphEncoding::utf8, hide, show));
  EXPECT_EQ(terminal.closing(), std::string("\x1b[0m\x1b[H") + show);
}

}  // namespace
