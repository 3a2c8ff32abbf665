// The main loop and the ring of four menus, each pull-down's frame, items and keys, and
// the Exit menu.
#include "program/menu_loop.h"

#include <gtest/gtest.h>

#include "console/input/keys.h"
#include "program/pulldown_menus.h"
#include "program/reset.h"
#include "program/startup.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
using testing_support::bg;
using testing_support::fg;
using testing_support::text_at;

// The star table stays unfilled unless a test makes it, which lets the ring test demand a blank
// backdrop.
class MenuLoop : public testing_support::HeadlessTest {
 protected:
  MenuLoop() {
    console::install_backend(&log);
    program::reset_program_state();
  }
  ~MenuLoop() override { program::reset_program_state(); }
  void press_all(std::initializer_list<std::uint16_t> script) {
    for (std::uint16_t key : script) log.press(key);
  }
  testing_support::ScreenLog log;
};

// Item counts of the three pull-downs; the Exit menu has none.
constexpr int item_count[] = {5, 6, 3, 0};

// Each pull-down is left with its second item selected and is later entered again from the other
// side. It must then show item 1, so a selection remembered from the earlier visit would fail.
TEST_F(MenuLoop, LeftAndRightGoRoundTheRingAndEachMenuOpensOnItsFirstItem) {
  struct Step {
    std::uint16_t key;
    int menu;       // shown when the key is read
    int selection;  // its highlighted item
  };
  // A step pairs a key with the screen on which it is read, so its effect shows in the next step:
  // Right on menu 3 is checked by the following entry expecting menu 4. The reset leaves menu 1
  // current, which is why the list starts there.
  const Step steps[] = {
      {keys::down, 1, 1}, {keys::right, 1, 2}, {keys::down, 2, 1},  {keys::right, 2, 2},
      {keys::down, 3, 1}, {keys::right, 3, 2}, {keys::right, 4, 0}, {keys::left, 1, 1},
      {keys::down, 4, 0}, {keys::left, 4, 0},  {keys::down, 3, 1},  {keys::left, 3, 2},
      {keys::down, 2, 1}, {keys::left, 2, 2},
  };
  for (const Step& s : steps) log.press(s.key);
  EXPECT_THROW(program::menu_loop(), console::ScriptEnded);
  // A read that finds no key left records no screen, so the result of the last Left is added by
  // hand. That makes 15 screens for 14 keys.
  log.at_key.push_back(console::screen());  // the screen left waiting: "Kestriad" again

  ASSERT_EQ(log.at_key.size(), std::size(steps) + 1);
  for (std::size_t i = 0; i <= std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const console::Screen& screen = log.at_key[i];
    const int menu = i < std::size(steps) ? steps[i].menu : 1;
    const int selection = i < std::size(steps) ? steps[i].selection : 1;
    EXPECT_EQ(testing_support::open_menu(screen), menu);
    const int items = item_count[menu - 1];
    // The frame's top is row 4 and the items start on row 5, so five items put the bottom on row
    // 10. A result of 0 means that no frame was found.
    EXPECT_EQ(testing_support::frame_bottom(screen, 20), items == 0 ? 0 : items + 5);
    EXPECT_EQ(testing_support::selected_item(screen, 23, items), selection);
    // An unfilled table leaves the backdrop plain black, and the screen was cleared
    // on every change, so nothing of a longer frame before survives below this one.
    const int first_blank_row = items == 0 ? 2 : items + 6;
    for (int row = first_blank_row; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // A character drawn black on black counts as blank, because comparing glyphs alone would
        // reject cells that cannot be seen.
        const bool invisible = screen.at(col, row).glyph == ' ' ||
                               (fg(screen, col, row) == 0 && bg(screen, col, row) == 0);
        ASSERT_TRUE(invisible) << col << "," << row;
      }
    }
  }
}

TEST_F(MenuLoop, StarsOutsideTheFrameAndBetweenTheBarSegmentsStayVisible) {
  services::make_star_table();
  log.press(keys::escape);
  EXPECT_THROW(program::menu_loop(), console::ScriptEnded);
  const console::Screen& screen = log.at_key.at(0);
  // The rectangle is the frame of menu 1, whose five items take it down to row 10. The four ranges
  // on row 1 are the bar's segments; a star between them, say in column 24, is not covered and
  // must show.
  auto covered_by_menu = [](int col, int row) {
    const bool in_frame = col >= 20 && col <= 54 && row >= 4 && row <= 10;
    const bool in_bar = row == 1 && ((col >= 3 && col <= 21) || (col >= 27 && col <= 44) ||
                                     (col >= 48 && col <= 62) || (col >= 66 && col <= 77));
    return in_frame || in_bar;
  };
  int visible = 0;
  for (int i = 0; i < services::star_count; ++i) {
    const services::Star& star = services::star_table[i];
    // Stars are drawn in table order, so where two share a cell the later one decides its colour
    // and the earlier one cannot be checked.
    bool later_on_same_place = false;
    for (int j = i + 1; j < services::star_count; ++j) {
      later_on_same_place |=
          services::star_table[j].column == star.column && services::star_table[j].row == star.row;
    }
    if (later_on_same_place || covered_by_menu(star.column, star.row)) continue;
    ++visible;
    EXPECT_EQ(screen.at(star.column, star.row).glyph, 0xFA) << i;
    EXPECT_EQ(fg(screen, star.column, star.row), star.colour) << i;
  }
  // Guards against an empty pass: if nearly every star were skipped as covered, the loop above
  // would prove nothing.
  EXPECT_GT(visible, 50);
}

TEST_F(MenuLoop, EachPullDownShowsItsItemsWrapsAndLeavesToItsNeighbours) {
  struct MenuCase {
    void (*handler)();
    std::int16_t menu;
    std::vector<std::string> labels;
    std::int16_t left, right;
  };
  const MenuCase cases[] = {
      {program::main_menu,
       1,
       {"Complete List", "Local Prefixes", "R.O.V.E.N.", "Information", "BBS Finder"},
       4,
       2},
      {program::advert_menu,
       2,
       {"Tarnwick Hollow", "Quillfen Link", "Dice Haven", "Pixel Carnival", "ZOVRA",
        "Kestriad Opportunities"},
       1,
       3},
      {program::internet_menu, 2 + 1, {"Internet Services", "Hot WWW pages", "Telnet Sites"}, 2, 4},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.menu);
    const int n = static_cast<int>(c.labels.size());
    // Both ways out are tried with a fresh ScreenLog, and the handler is called directly, so the
    // neighbour it chose can be read from current_menu before any other menu opens.
    for (std::uint16_t leave : {keys::right, keys::left}) {
      testing_support::ScreenLog run;
      console::install_backend(&run);
      // Another key only redraws: the frame wipes what stood inside it, the rest stays.
      run.after_key = [](std::size_t n) {
        if (n != 3) return;
        console::set_glyph(40, 6, '!');
        console::set_glyph(1, 24, '!');
      };
      for (std::uint16_t key :
           {keys::up, keys::down, keys::down, keys::for_character('x'), leave}) {
        run.press(key);
      }
      services::current_menu = c.menu;
      c.handler();
      EXPECT_EQ(services::current_menu, leave == keys::right ? c.right : c.left);
      ASSERT_EQ(run.at_key.size(), 5u);
      // Up from item 1 wraps to n, Down from n wraps to 1, the next Down gives 2, and 'x' leaves
      // the selection at 2.
      const int expected_selection[] = {1, n, 1, 2, 2};
      for (std::size_t i = 0; i < 5; ++i) {
        const console::Screen& screen = run.at_key[i];
        EXPECT_EQ(testing_support::open_menu(screen), c.menu);
        EXPECT_EQ(testing_support::frame_bottom(screen, 20), n + 5);
        for (int k = 1; k <= n; ++k) {
          const int row = 4 + k;
          const int length = static_cast<int>(c.labels[k - 1].size());
          const bool selected = k == expected_selection[i];
          EXPECT_EQ(text_at(screen, 23, row, length), c.labels[k - 1]);
          EXPECT_EQ(fg(screen, 23, row), selected ? 15 : 6) << i << " item " << k;
          // The highlight is exactly as wide as the label: "Complete List" has 13 characters, so
          // columns 23 to 35 are lit and column 36 is black again.
          EXPECT_EQ(bg(screen, 23 + length - 1, row), selected ? 1 : 0) << i << " item " << k;
          EXPECT_EQ(text_at(screen, 23 + length, row, 1), " ");
          EXPECT_EQ(bg(screen, 23 + length, row), 0);
        }
      }
      EXPECT_EQ(text_at(run.at_key[4], 40, 6, 1), " ");
      EXPECT_EQ(text_at(run.at_key[4], 1, 24, 1), "!");
    }
  }
}

TEST_F(MenuLoop, TheExitMenuDrawsNoFrameAndIgnoresOtherKeysWithoutRedrawing) {
  // The mark is planted once the first key has been read and must still stand when the third is,
  // so neither Down nor Escape may repaint the screen.
  log.after_key = [](std::size_t n) {
    if (n == 0) console::set_glyph(40, 12, '!');
  };
  press_all({keys::down, keys::escape, keys::right});
  services::current_menu = 4;
  program::exit_menu();
  EXPECT_EQ(services::current_menu, 1);
  ASSERT_EQ(log.at_key.size(), 3u);
  EXPECT_EQ(testing_support::open_menu(log.at_key[0]), 4);
  EXPECT_EQ(testing_support::frame_bottom(log.at_key[0], 20), 0);
  EXPECT_EQ(text_at(log.at_key[0], 20, 4, 35), std::string(35, ' '));
  EXPECT_EQ(text_at(log.at_key[2], 40, 12, 1), "!");

  press_all({keys::left});
  // current_menu is still 1 from the call above, yet Left must give 3, so the result does not
  // depend on the value held at the call.
  program::exit_menu();
  EXPECT_EQ(services::current_menu, 3);
}

TEST_F(MenuLoop, EnterOrSpaceOnExitEndsTheRunWithStatusZero) {
  for (std::uint16_t key : {keys::enter, keys::space}) {
    testing_support::ScratchDirectory scratch;
    testing_support::write_file("temp.002", "left over\r\n");
    services::debug_mode = 1;  // no closing screens here
    log.press(key);
    services::current_menu = 4;
    // The loop hands the end back to start-up (a loop that went on would run out of
    // keys and throw), which ends the run.
    program::menu_loop();
    // The end of the run arrives as a ProgramExit exception; a plain return from end_program would
    // reach the ADD_FAILURE.
    try {
      program::end_program();
      ADD_FAILURE() << "the run went on";
    } catch (const console::ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
    // Checked inside the loop, while this key's scratch directory still exists.
    EXPECT_FALSE(std::filesystem::exists("temp.002"));
  }
}

}  // namespace
