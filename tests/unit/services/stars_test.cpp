// The star backdrop: the table's ranges and seed, what a redraw paints, and the black
// backdrop of an unfilled table.
#include "services/stars.h"

#include <gtest/gtest.h>

#include <set>

#include "support/headless.h"

namespace {

using testing_support::bg_at;
using testing_support::fg_at;

// The star table is a global, so it is emptied around each test; the last test here relies on
// finding it unfilled.
class Stars : public testing_support::HeadlessTest {
 protected:
  Stars() { services::reset_star_table(); }
  ~Stars() override { services::reset_star_table(); }

  // Sets the clock first, because the table is seeded from it, and returns a copy, because the
  // next call overwrites the global table.
  std::vector<services::Star> table_at(std::time_t seconds) {
    keys.set_time(seconds);
    services::make_star_table();
    return {std::begin(services::star_table), std::end(services::star_table)};
  }
};

bool same_table(const std::vector<services::Star>& a, const std::vector<services::Star>& b) {
  // This form of std::equal takes the second range to be at least as long as the first, which
  // holds for two copies of the one table.
  return std::equal(a.begin(), a.end(), b.begin(),
                    [](const services::Star& x, const services::Star& y) {
                      return x.column == y.column && x.row == y.row && x.colour == y.colour;
                    });
}

TEST_F(Stars, EveryEntryStaysInRangeAndTheRangesAreCoveredToBothEnds) {
  std::set<int> columns, rows, colours;
  // One table is too small a sample to reach both ends of each range, so the sets gather the
  // values of three hundred seeds, one second apart.
  for (std::time_t t = 0; t < 300; ++t) {
    for (const services::Star& star : table_at(console::HeadlessBackend::default_start_time + t)) {
      ASSERT_GE(star.column, 1);
      ASSERT_LE(star.column, 80);
      ASSERT_GE(star.row, 1);
      ASSERT_LE(star.row, 22);
      ASSERT_GE(star.colour, 1);
      ASSERT_LE(star.colour, 15);
      columns.insert(star.column);
      rows.insert(star.row);
      colours.insert(star.colour);
    }
  }
  EXPECT_EQ(columns.size(), 80u);
  EXPECT_EQ(rows.size(), 22u);
  EXPECT_EQ(colours.size(), 15u);
}

TEST_F(Stars, TheFieldDependsOnTheLowSixteenBitsOfTheSecondsOnly) {
  const std::time_t t = console::HeadlessBackend::default_start_time;
  const auto field = table_at(t);
  // 65536 is one whole turn of sixteen bits, so the seed is the same again. The next line returns
  // to the first time after other tables were made, which shows that nothing carries over from one
  // to the next.
  EXPECT_TRUE(same_table(field, table_at(t + 65536)));
  EXPECT_TRUE(same_table(field, table_at(t)));
  EXPECT_FALSE(same_table(field, table_at(t + 1)));
}

TEST_F(Stars, EachStarIsADotInItsColourAndRedrawsAreIdentical) {
  services::make_star_table();
  console::clear_screen();
  services::draw_stars();
  // A copy, as the second drawing below replaces the live screen.
  const console::Screen first = console::screen();
  // A later star on the same place wins, so look each place up from the back.
  for (int i = services::star_count - 1; i >= 0; --i) {
    const services::Star& star = services::star_table[i];
    bool covered = false;
    for (int j = i + 1; j < services::star_count; ++j) {
      covered |=
          services::star_table[j].column == star.column && services::star_table[j].row == star.row;
    }
    if (covered) continue;
    EXPECT_EQ(first.at(star.column, star.row).glyph, 0xFA) << i;
    EXPECT_EQ(fg_at(star.column, star.row), star.colour) << i;
    EXPECT_EQ(bg_at(star.column, star.row), 0) << i;
  }
  // Stars stop at row 22, so the three rows under them stay blank.
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(testing_support::row_trimmed(row), "");

  // Drawing changes the text colour; it is set back before the clear because the comparison takes
  // in the blank cells too.
  console::set_text_colour(7);
  console::clear_screen();
  services::draw_stars();
  EXPECT_TRUE(first.cells == console::screen().cells);
}

TEST_F(Stars, AnUnfilledTableWritesBlackDotsAtTheCursorOfTheClearedScreen) {
  // A colour unlike the expected black, so that the dots' 0 must come from the table's entries.
  console::set_text_colour(14);
  console::clear_screen();
  services::draw_stars();
  // A hundred dots from the top-left: all of row 1 and twenty cells of row 2.
  for (int cell = 0; cell < 100; ++cell) {
    // Cell 79 is column 80 of row 1, cell 80 is column 1 of row 2, and cell 99 is column 20 of row
    // 2, which leaves the cursor in column 21.
    const int column = cell % 80 + 1;
    const int row = cell / 80 + 1;
    EXPECT_EQ(console::screen().at(column, row).glyph, 0xFA) << cell;
    EXPECT_EQ(fg_at(column, row), 0) << cell;
    EXPECT_EQ(bg_at(column, row), 0) << cell;
  }
  EXPECT_EQ(testing_support::cell_text(21, 2, 60), std::string(60, ' '));
  EXPECT_EQ(console::cursor_column(), 21);
  EXPECT_EQ(console::cursor_row(), 2);
}

}  // namespace
