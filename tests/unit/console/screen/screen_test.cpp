// The writer semantics every screen relies on: line ends, wrap, scroll, positions
// outside the window, saving and restoring a rectangle, the standard-output path.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "support/headless.h"

namespace {

using testing_support::bg_at;
using testing_support::fg_at;
using testing_support::row_text;
using testing_support::row_trimmed;

class ScreenTest : public testing_support::HeadlessTest {};

TEST_F(ScreenTest, StartsBlankInLightGreyOnBlackWithCursorHome) {
  EXPECT_EQ(row_text(1), std::string(80, ' '));
  EXPECT_EQ(fg_at(80, 25), 7);
  EXPECT_EQ(bg_at(80, 25), 0);
  EXPECT_EQ(console::cursor_row(), 1);
  EXPECT_EQ(console::cursor_column(), 1);
}

TEST_F(ScreenTest, LineFeedKeepsTheColumnAndCarriageReturnGoesToColumnOne) {
  console::move_cursor(5, 3);
  // From column 5, "ab" leaves the cursor at column 7, so after the line feed "cd" lands in
  // columns 7 and 8. The carriage return then puts X in column 1 and the cursor ends at 2.
  console::print_text("ab\ncd\rX");
  EXPECT_EQ(row_trimmed(3), "    ab");
  EXPECT_EQ(row_trimmed(4), "X     cd");
  EXPECT_EQ(console::cursor_column(), 2);
  EXPECT_EQ(console::cursor_row(), 4);
}

TEST_F(ScreenTest, StandardOutputSendsLineFeedAsCarriageReturnLineFeed) {
  console::move_cursor(5, 3);
  // The same line feed as in the test above, but this path returns to column 1 first, so "cd"
  // starts the row.
  console::write_stdout("ab\ncd");
  EXPECT_EQ(row_trimmed(3), "    ab");
  EXPECT_EQ(row_trimmed(4), "cd");
}

TEST_F(ScreenTest, CharacterInTheLastColumnWrapsAtOnce) {
  console::move_cursor(79, 2);
  console::print_text("xyz");
  EXPECT_EQ(console::screen().at(79, 2).glyph, 'x');
  EXPECT_EQ(console::screen().at(80, 2).glyph, 'y');
  EXPECT_EQ(console::screen().at(1, 3).glyph, 'z');
  // The wrap happens as soon as column 80 is written, not when the next character arrives, so the
  // cursor already stands on row 6.
  console::move_cursor(80, 5);
  console::put_char('q');
  EXPECT_EQ(console::cursor_column(), 1);
  EXPECT_EQ(console::cursor_row(), 6);
}

TEST_F(ScreenTest, GoingBelowTheBottomRowScrollsWithTheNewRowInCurrentColours) {
  console::move_cursor(1, 1);
  console::print_text("top");
  console::move_cursor(1, 2);
  console::print_text("second");
  console::set_back_colour(1);
  // Writing the bottom right cell wraps below row 25, which scrolls the screen by one: "top" is
  // lost, "second" moves to row 1 and the '!' itself ends up on row 24.
  console::move_cursor(80, 25);
  console::print_text("!");
  EXPECT_EQ(row_trimmed(1), "second");
  EXPECT_EQ(console::screen().at(80, 24).glyph, '!');
  EXPECT_EQ(row_text(25), std::string(80, ' '));
  EXPECT_EQ(bg_at(1, 25), 1);
  EXPECT_EQ(console::cursor_row(), 25);
  // A bare line feed on the bottom row scrolls too, taking the '!' from row 24 to 23.
  console::print_text("\n");
  EXPECT_EQ(console::screen().at(80, 23).glyph, '!');
}

TEST_F(ScreenTest, PositionsOutsideTheWindowAreIgnored) {
  console::move_cursor(10, 10);
  // A bad position is refused whole, neither clamped nor half applied: {0, 5} has a valid row, yet
  // the row stays 10 as well.
  for (auto [column, row] :
       std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {81, 5}, {5, 26}, {-3, 2}}) {
    console::move_cursor(column, row);
    EXPECT_EQ(console::cursor_column(), 10) << column << "," << row;
    EXPECT_EQ(console::cursor_row(), 10) << column << "," << row;
  }
}

TEST_F(ScreenTest, ClearScreenFillsWithTheCurrentBackgroundAndHomesTheCursor) {
  console::print_text("junk");
  console::set_back_colour(4);
  console::set_text_colour(12);
  // The cursor is moved off home first, so that the homing done by the clear can be seen.
  console::move_cursor(40, 12);
  console::clear_screen();
  EXPECT_EQ(row_text(1), std::string(80, ' '));
  EXPECT_EQ(bg_at(1, 1), 4);
  EXPECT_EQ(bg_at(80, 25), 4);
  EXPECT_EQ(console::cursor_column(), 1);
  EXPECT_EQ(console::cursor_row(), 1);
}

TEST_F(ScreenTest, RestoreRectPutsBackEveryCellUnchanged) {
  for (int row = 9; row <= 16; ++row) {
    // Each row gets its own colour pair, such as 9 on 1 for row 9, so a row restored to the wrong
    // place or without its colours would show.
    console::set_text_colour(row % 16);
    console::set_back_colour(row % 8);
    console::move_cursor(1, row);
    console::print_text("row %d with text", row);
  }
  // This is a copy of the cells, so the clear below does not change it.
  const auto before = console::screen().cells;
  // Both corners of the rectangle are included: 80 columns by 8 rows, with two bytes for each
  // cell, make 1280 bytes.
  std::vector<std::uint8_t> saved(80 * 8 * 2);
  console::save_rect(1, 9, 80, 16, saved);
  console::set_back_colour(0);
  // Wiping the screen first means a restore that did nothing would fail.
  console::clear_screen();
  console::restore_rect(1, 9, 80, 16, saved);
  for (int row = 9; row <= 16; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Cells lie row by row from index 0 while positions count from 1, so column 1 of row 9 is
      // cell 640.
      const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      EXPECT_EQ(console::screen().cells[i], before[i]) << col << "," << row;
    }
  }
  // The row just above the rectangle must stay as the clear left it.
  EXPECT_EQ(row_trimmed(8), "");
}

TEST_F(ScreenTest, ColoursAreKeptInRange) {
  // 15 and 7 are the highest text and background colours used here; both must reach the cell
  // without losing a bit.
  console::set_text_colour(15);
  console::set_back_colour(7);
  console::print_text("a");
  EXPECT_EQ(fg_at(1, 1), 15);
  EXPECT_EQ(bg_at(1, 1), 7);
}

// The glyphs 0x00, space and 0xFF all show nothing, so for them only the background counts, even
// when the two glyphs differ. Any glyph that paints something also needs the same foreground, the
// full block 0xDB included.
TEST(CellLook, BlanksOnOneBackgroundLookTheSameAndNothingElseDoes) {
  using console::Cell;
  using console::make_attribute;
  struct Case {
    Cell a, b;
    bool same;
  };
  const Case cases[] = {
      {{' ', make_attribute(9, 0)}, {' ', make_attribute(7, 0)}, true},
      {{0x00, make_attribute(15, 1)}, {0x00, make_attribute(2, 1)}, true},
      {{0xFF, make_attribute(4, 3)}, {0xFF, make_attribute(14, 3)}, true},
      {{' ', make_attribute(7, 0)}, {' ', make_attribute(7, 1)}, false},   // the background shows
      {{' ', make_attribute(7, 0)}, {0xFF, make_attribute(15, 0)}, true},  // both show nothing
      {{'A', make_attribute(9, 0)}, {'A', make_attribute(7, 0)}, false},
      {{0xDB, make_attribute(9, 0)}, {0xDB, make_attribute(7, 0)}, false},
  };
  for (const Case& c : cases) {
    // The casts print glyph and attribute as numbers; as bytes they would be streamed as raw
    // characters.
    SCOPED_TRACE(testing::Message() << int(c.a.glyph) << "/" << int(c.a.attribute) << " vs "
                                    << int(c.b.glyph) << "/" << int(c.b.attribute));
    EXPECT_EQ(console::looks_same(c.a, c.b), c.same);
  }
}

}  // namespace

namespace {

// The writer in given colours leaves the current ones alone, down to the blank row a
// scroll brings in; in place it writes and keeps the cursor; the erase stops at the
// window's edge.
TEST_F(ScreenTest, GivenColoursWriteWithoutChangingTheCurrentOnes) {
  console::set_text_colour(14);
  console::set_back_colour(1);
  const std::uint8_t red_on_green = console::make_attribute(4, 2);
  // The last cell is chosen because writing it scrolls, which brings in the blank row whose
  // colours are checked below. The Z moves up to row 24 with the scroll.
  console::move_cursor(80, 25);
  console::put_char('Z', red_on_green);
  EXPECT_EQ(row_trimmed(24).back(), 'Z');
  EXPECT_EQ(fg_at(80, 24), 4);
  EXPECT_EQ(bg_at(1, 25), 2);  // the new bottom row is blank in the given colours
  EXPECT_EQ(console::screen().foreground, 14);
  EXPECT_EQ(console::screen().background, 1);

  console::move_cursor(10, 5);
  console::put_char_in_place('Q', red_on_green);
  EXPECT_EQ(console::cursor_column(), 10);
  EXPECT_EQ(row_trimmed(5), std::string(9, ' ') + "Q");

  // Setting the window also homes the cursor, which stood at column 10 of row 5: the text that
  // follows lands at the start of row 1.
  console::set_window(1, 1, 40, 25);
  console::print_text("abcdef");
  console::move_cursor(3, 1);
  // The erase covers columns 3 to 40, the window's right edge, and leaves the cursor at 3. Column
  // 41 keeps its black background.
  console::erase_to_end_of_line(console::make_attribute(7, 5));
  EXPECT_EQ(row_trimmed(1), "ab");
  EXPECT_EQ(bg_at(3, 1), 5);
  EXPECT_EQ(bg_at(40, 1), 5);
  EXPECT_EQ(bg_at(41, 1), 0);
  EXPECT_EQ(console::cursor_column(), 3);

  // Clearing in given colours is bound by the window as well, and the current background stays 1.
  console::clear_screen(console::make_attribute(7, 3));
  EXPECT_EQ(bg_at(40, 10), 3);
  EXPECT_EQ(bg_at(41, 10), 0);
  EXPECT_EQ(console::screen().background, 1);
}

}  // namespace
