// The last screen as the text left in the user's terminal at the end of a run: the
// rows up to the last one that shows anything, trailing blanks trimmed, colours as SGR.
#include "console/screen/screen_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Cell;
using console::GlyphSet;
using console::make_attribute;
using console::Screen;
using console::palette::ColourDepth;

// Writes straight into the cells with no wrap or bounds check, so the caller must keep the text
// within the row. The cast keeps bytes from 0x80 up as code page values where char is signed.
void put(Screen& screen, int column, int row, std::string_view text, int foreground,
         int background = 0) {
  for (char c : text)
    screen.at(column++, row) =
        Cell{static_cast<std::uint8_t>(c), make_attribute(foreground, background)};
}

TEST(ScreenAsText, BlankScreenLeavesNothing) {
  // Not even a line end is written when no row shows anything.
  EXPECT_EQ(console::screen_as_text(Screen{}, GlyphSet::unicode, ColourDepth::xterm256), "");
}

TEST(ScreenAsText, RowsUpToTheLastShowingOneWithColourChangesAndResets) {
  Screen screen;
  put(screen, 1, 1, "Title", 11);
  put(screen, 1, 3, "/?  - ", 13);
  put(screen, 7, 3, "Help", 14);
  // A colour sequence is sent only where the colour changes, and each coloured row is reset before
  // its line end. Row 2 shows nothing but still gives an empty line, as row 3 follows it.
  EXPECT_EQ(console::screen_as_text(screen, GlyphSet::unicode, ColourDepth::xterm256),
            "\x1b[0;38;5;87mTitle\x1b[0m\n"
            "\n"
            "\x1b[0;38;5;207m/?  - \x1b[0;38;5;227mHelp\x1b[0m\n");
}

TEST(ScreenAsText, BlanksOnAColouredBackgroundAreKept) {
  Screen screen;
  // The two trailing spaces would be trimmed on black; on blue they are visible, so they stay.
  put(screen, 1, 2, "ok  ", 15, 1);
  EXPECT_EQ(console::screen_as_text(screen, GlyphSet::unicode, ColourDepth::sixteen),
            "\n\x1b[0;97;44mok  \x1b[0m\n");
}

TEST(ScreenAsText, PlainTextForAFileOrPipe) {
  Screen screen;
  put(screen, 3, 1, "a b", 12);
  put(screen, 1, 25, "end", 7);
  const std::string text = console::screen_as_text(screen, GlyphSet::unicode, std::nullopt);
  // With no depth given, no escape sequence is written at all. Leading blanks keep the text in its
  // column, and rows 2 to 24 give the 23 empty lines.
  EXPECT_EQ(text, "  a b\n" + std::string(23, '\n') + "end\n");
}

TEST(ScreenAsText, GlyphsInUtf8OrTheirStandIns) {
  Screen screen;
  put(screen, 1, 1, "\xC9\xCD\xBB\x01\xDB\x82", 7);
  EXPECT_EQ(console::screen_as_text(screen, GlyphSet::unicode, std::nullopt), "╔═╗☺█é\n");
  EXPECT_EQ(console::screen_as_text(screen, GlyphSet::ascii, std::nullopt), "+-+o#e\n");
}

}  // namespace
