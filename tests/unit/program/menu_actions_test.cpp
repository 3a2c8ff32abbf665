// What an item does on Enter or Space: one item of each kind, and the menu it leaves
// drawn again as before with the same item selected.
#include <gtest/gtest.h>

#include "console/input/keys.h"
#include "features/articles/sections.h"
#include "program/menu_loop.h"
#include "program/reset.h"
#include "services/menu_bar.h"
#include "services/stars.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
using testing_support::bg;
using testing_support::text_at;

const char data_file[] =
    "0\n"
    "@!COMPLETE\nEvery board in the area\n@END\n"
    "@!TH\nTarnwick Hollow BBS\nCall 216-555-0100\n@END\n"
    "@!KESTRIAD\nAdvertise with us\n@END\n"
    "@!TELNET\nTelnet to the world\n@END\n"
    "@!1\nThe first article\n@END\n";

class MenuActions : public testing_support::HeadlessTest {
 protected:
  MenuActions() {
    console::install_backend(&log);
    program::reset_program_state();
    // Filled after the reset so that stars stand behind the menus, and the comparison of the
    // screens before and after an action covers the backdrop too.
    services::make_star_table();
    testing_support::write_file("KESTRIAD.DAT", data_file);
    // The title and the count are set directly, because these tests enter at menu_loop and do not
    // go through start-up.
    std::snprintf(articles::article_titles[0], articles::article_title_slot, "The first article\n");
    articles::article_count = 1;
  }
  ~MenuActions() override { program::reset_program_state(); }
  testing_support::ScratchDirectory scratch;
  testing_support::ScreenLog log;
};

// The script is item - 1 times Down, Enter, the action's own keys, then Right to leave the
// restored menu. Right opens the neighbouring menu, where the script runs out and ScriptEnded
// stops the loop.
TEST_F(MenuActions, EachKindOfItemRunsItsActionAndTheMenuComesBackAsItWas) {
  struct Case {
    const char* name;
    std::int16_t menu;
    int item;
    std::vector<std::uint16_t> inside;  // the keys the action itself takes
    int row;                            // where the action's screen shows...
    int column;
    std::string shows;  // ...this
  };
  const Case cases[] = {
      {"paged section", 1, 1, {keys::escape}, 1, 1, "Every board in the area"},
      {"typed section", 2, 1, {keys::space}, 2, 1, "Call 216-555-0100"},
      {"prompt after it", 2, 1, {keys::space}, 3, 34, "Press a key"},
      {"paged advertisement", 2, 6, {keys::escape}, 1, 1, "Advertise with us"},
      {"typed internet page", 3, 3, {keys::enter}, 1, 1, "Telnet to the world"},
      {"article list", 1, 3, {keys::escape}, 4, 46, " \xafListing of articles\xae "},
      {"BBS Searcher", 1, 5, {keys::up, keys::enter}, 1, 50, "BBS Searcher v1.91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScreenLog run;
    console::install_backend(&run);
    for (int k = 1; k < c.item; ++k) run.press(keys::down);
    run.press(keys::enter);
    for (std::uint16_t key : c.inside) run.press(key);
    run.press(keys::right);
    services::current_menu = c.menu;
    EXPECT_THROW(program::menu_loop(), console::ScriptEnded);

    const std::size_t before = static_cast<std::size_t>(c.item - 1);
    // at_key holds the screen as each key was read. For the BBS Searcher, item 5 with two inside
    // keys, Enter is read at index 4, the action's first key at 5, and the closing Right at 7,
    // when the menu must be back.
    const std::size_t after = before + 1 + c.inside.size();
    // Without this guard an action that took too many or too few keys could leave the indexes
    // below past the end.
    ASSERT_GT(run.at_key.size(), after);
    const console::Screen& action = run.at_key[before + 1];
    EXPECT_EQ(text_at(action, c.column, c.row, static_cast<int>(c.shows.size())), c.shows);
    EXPECT_EQ(testing_support::open_menu(run.at_key[after]), c.menu);
    // The number of items in menus 1 to 3; the Exit menu has none and no case uses it.
    const int items[] = {5, 6, 3};
    EXPECT_EQ(testing_support::selected_item(run.at_key[after], 23, items[c.menu - 1]), c.item);
    // This compares the whole look of the screen, so a leftover of the action outside the menu's
    // frame fails as well.
    EXPECT_TRUE(testing_support::looks_same(run.at_key[before], run.at_key[after]));
    EXPECT_EQ(bg(run.at_key[after], 1, 25), 0);
  }
}

}  // namespace
