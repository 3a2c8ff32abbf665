// The menu bar, the pull-down frame and the item rule, drawn over a marked screen.
#include "services/menu_bar.h"

#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

using testing_support::bg_at;
using testing_support::cell_text;
using testing_support::fg_at;

// Every cell a green 'x', so that what a drawing leaves alone can be seen.
void mark_screen() {
  // The clear moves the cursor home, so its place is kept here and put back at the end; a drawing
  // then starts from the cursor it would have had without the marking.
  const int column = console::cursor_column(), row = console::cursor_row();
  console::clear_screen(console::make_attribute(2, 0));
  for (int r = 1; r <= console::screen_rows; ++r) {
    for (int c = 1; c <= console::screen_columns; ++c) console::set_glyph(c, r, 'x');
  }
  console::move_cursor(column, row);
}

// The open menu and the pull-down offset are globals that outlive a test, so they are reset both
// before and after each one.
class MenuBar : public testing_support::HeadlessTest {
 protected:
  MenuBar() { services::reset_menu_state(); }
  ~MenuBar() override { services::reset_menu_state(); }
};

TEST_F(MenuBar, DrawsFourSegmentsWithOnlyTheOpenMenusNameInWhite) {
  struct Segment {
    int left, right;  // the two half blocks
    int name_column;
    std::string name;
  };
  const Segment segments[] = {{3, 21, 9, "Kestriad"},
                              {27, 44, 29, "Advertisements"},
                              {48, 62, 52, "Internet"},
                              {66, 77, 70, "Exit"}};
  // One string pins the glyphs of the whole row: the first segment runs from the half block in
  // column 3 to the one in column 21, with its name in columns 9 to 16.
  const std::string expected =
      "xx\xde     Kestriad    \xdexxxxx\xde Advertisements \xdexxx\xde   Internet  \xdexxx\xde   "
      "Exit   \xdexxx";
  for (std::int16_t open = 1; open <= 4; ++open) {
    SCOPED_TRACE(open);
    mark_screen();
    // A background other than black, so that the check for 0 at the end proves the drawing sets it
    // itself.
    console::set_back_colour(5);
    services::current_menu = open;
    services::draw_menu_bar();
    EXPECT_EQ(testing_support::row_text(1), expected);
    for (int m = 1; m <= 4; ++m) {
      // Menus count from 1 and the array from 0.
      const Segment& s = segments[m - 1];
      EXPECT_EQ(fg_at(s.left, 1), 8);
      EXPECT_EQ(bg_at(s.left, 1), 0);
      EXPECT_EQ(fg_at(s.right, 1), 15);
      EXPECT_EQ(bg_at(s.right, 1), 1);
      const int name_colour = m == open ? 15 : 0;
      for (int col = s.left + 1; col < s.right; ++col) {
        const bool in_name = col >= s.name_column && col < s.name_column + int(s.name.size());
        EXPECT_EQ(fg_at(col, 1), in_name ? name_colour : 0) << col;
        EXPECT_EQ(bg_at(col, 1), 1) << col;
      }
    }
    // The marked cells beside each segment keep their green, so the gaps are skipped over and not
    // repainted.
    for (int col : {1, 2, 22, 26, 45, 47, 63, 65, 78, 80}) EXPECT_EQ(fg_at(col, 1), 2) << col;
    EXPECT_EQ(testing_support::row_text(2), std::string(80, 'x'));
    EXPECT_EQ(console::cursor_column(), 2);
    EXPECT_EQ(console::cursor_row(), 1);
    EXPECT_EQ(console::screen().background, 0);
  }
}

TEST_F(MenuBar, TheFrameIsThirtyFiveColumnsOfHalfBlocksAndNeverScrolls) {
  struct Case {
    std::int16_t rows;
    std::int8_t offset;
  };
  const std::string top = "\xde" + std::string(33, '\xdf') + "\xdd";
  const std::string middle = "\xde" + std::string(33, ' ') + "\xdd";
  const std::string bottom = "\xde" + std::string(33, '\xdc') + "\xdd";
  // No rows gives a top edge on row 4 with the bottom right under it on row 5; twenty rows put the
  // bottom on row 25, the screen's last, where a line feed after the edge would scroll everything
  // up.
  for (const Case c : {Case{0, 0}, Case{3, 0}, Case{6, 0}, Case{5, 20}, Case{20, 20}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, offset " << int(c.offset));
    mark_screen();
    services::pulldown_offset = c.offset;
    services::draw_pulldown_frame(c.rows);
    // Offset 20 puts the frame in columns 40 to 74, and the cursor is left in column 75.
    const int left = 20 + c.offset;
    const int last_row = c.rows + 5;
    for (int row = 1; row <= 25; ++row) {
      if (row < 4 || row > last_row) {
        EXPECT_EQ(testing_support::row_text(row), std::string(80, 'x')) << row;
        continue;
      }
      const std::string& expected = row == 4 ? top : row == last_row ? bottom : middle;
      EXPECT_EQ(cell_text(left, row, 35), expected) << row;
      EXPECT_EQ(cell_text(left - 1, row, 1), "x") << row;
      EXPECT_EQ(cell_text(left + 35, row, 1), "x") << row;
      for (int col = left; col < left + 35; ++col) {
        ASSERT_EQ(fg_at(col, row), 15) << col << "," << row;
        ASSERT_EQ(bg_at(col, row), 0) << col << "," << row;
      }
    }
    EXPECT_EQ(console::cursor_column(), left + 35);
    EXPECT_EQ(console::cursor_row(), last_row);
  }
}

TEST_F(MenuBar, AnItemStandsThreeColumnsInsideTheFrameAndColoursOnlyItsLabel) {
  struct Case {
    std::int8_t offset;
    std::int16_t item;
    bool selected;
    int column, row, fg, bg;
  };
  // Column is 23 plus the offset and row is 4 plus the item: item 3 at offset 20 stands at column
  // 43, row 7. Item 20 lands on row 24, the last row inside a frame of twenty.
  const Case cases[] = {{0, 1, true, 23, 5, 15, 1},
                        {0, 6, false, 23, 10, 6, 0},
                        {20, 3, true, 43, 7, 15, 1},
                        {20, 20, false, 43, 24, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    mark_screen();
    services::pulldown_offset = c.offset;
    services::draw_pulldown_item(c.item, "Label", c.selected);
    // Seven cells from one before the label: the marks on both sides must survive, so nothing is
    // padded.
    EXPECT_EQ(cell_text(c.column - 1, c.row, 7), "xLabelx");
    for (int col = c.column; col < c.column + 5; ++col) {
      EXPECT_EQ(fg_at(col, c.row), c.fg);
      EXPECT_EQ(bg_at(col, c.row), c.bg);
    }
    EXPECT_EQ(fg_at(c.column + 5, c.row), 2);
  }
}

}  // namespace
