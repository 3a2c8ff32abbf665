// The list of numbered articles: its frame 20 columns right, the captions, the titles,
// the keys, paging an article by its number, and an empty index.
#include "features/articles/article_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "console/input/keys.h"
#include "features/articles/reset.h"
#include "features/articles/sections.h"
#include "services/menu_bar.h"
#include "services/reset.h"
#include "services/stars.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
using testing_support::bg;
using testing_support::fg;
using testing_support::text_at;

// Runs the article list against a scripted keyboard and judges it by the screens that ScreenLog
// keeps. Keys are queued first, then article_list_menu runs until one of them closes it; at_key[i]
// is the screen as it stood when key i was asked for, so the effect of a key shows in the entry
// after it. The titles, their count, the current menu and the pulldown offset are globals shared
// with the list, which is why the fixture resets them around each test. This caption is 23
// characters wide and the other 21, so 5 or 6 border characters on each side fill the same 35
// columns.
const std::string listing_caption = " \xafListing of articles\xae ";
const std::string escape_caption = " \xafPress ESC to exit\xae ";

class ArticleList : public testing_support::HeadlessTest {
 protected:
  ArticleList() {
    console::install_backend(&log);
    services::reset_services();
    articles::reset_articles();
  }
  ~ArticleList() override {
    services::reset_services();
    articles::reset_articles();
  }
  // Titles as the index holds them, each with its line end.
  static void set_titles(int count) {
    // Fills the slots directly, with no data file read, so count must not exceed the number of
    // slots. Titles count from 1 while slots count from 0: slot 11 holds "Article number 12".
    for (int i = 0; i < count; ++i) {
      std::snprintf(articles::article_titles[i], articles::article_title_slot,
                    "Article number %d\n", i + 1);
    }
    articles::article_count = static_cast<std::int16_t>(count);
  }
  // The script has to end with a key that closes the list, since the menu returns only then.
  void run(std::initializer_list<std::uint16_t> script) {
    for (std::uint16_t key : script) log.press(key);
    EXPECT_FALSE(articles::article_list_menu().fatal());
  }
  testing_support::ScreenLog log;
};

TEST_F(ArticleList, TheFrameStandsAtColumnFortyWithItsCaptionsAndTitles) {
  for (int count : {5, 20}) {
    SCOPED_TRACE(count);
    testing_support::ScreenLog shown;
    console::install_backend(&shown);
    set_titles(count);
    shown.press(keys::escape);
    EXPECT_FALSE(articles::article_list_menu().fatal());
    const console::Screen& s = shown.at_key.at(0);
    // Titles take rows 5 to count + 4, so the bottom border is on row 10 for 5 titles and on row
    // 25 for 20.
    const int bottom = count + 5;
    EXPECT_EQ(testing_support::open_menu(s), 1);
    EXPECT_EQ(text_at(s, 40, 4, 35),
              "\xde" + std::string(5, '\xdf') + listing_caption + std::string(5, '\xdf') + "\xdd");
    EXPECT_EQ(text_at(s, 40, bottom, 35),
              "\xde" + std::string(6, '\xdc') + escape_caption + std::string(6, '\xdc') + "\xdd");
    // The first and last columns of each caption: 46 + 23 - 1 = 68 above, 47 + 21 - 1 = 67 below.
    for (const auto& [col, row] : {std::pair{46, 4}, {68, 4}, {47, bottom}, {67, bottom}}) {
      EXPECT_EQ(fg(s, col, row), 12) << col << "," << row;
      EXPECT_EQ(bg(s, col, row), 0) << col << "," << row;
    }
    for (int i = 0; i < count; ++i) {
      const int row = 5 + i;
      const std::string title = "Article number " + std::to_string(i + 1);
      // The column just past the title: 16 characters from column 43 give 59. The selected title's
      // background 1 must reach column 58 and stop there, so the bar is as long as the text and
      // not as wide as the frame.
      const int end = 43 + static_cast<int>(title.size());
      EXPECT_EQ(text_at(s, 40, row, 3), "\xde  ");
      EXPECT_EQ(text_at(s, 43, row, 32), title + std::string(31 - title.size(), ' ') + "\xdd");
      EXPECT_EQ(fg(s, 43, row), i == 0 ? 15 : 6) << row;
      EXPECT_EQ(bg(s, end - 1, row), i == 0 ? 1 : 0) << row;
      EXPECT_EQ(bg(s, end, row), 0) << row;
    }
    EXPECT_EQ(testing_support::frame_bottom(s, 20), 0);  // nothing at the menus' own column
    EXPECT_EQ(services::pulldown_offset, 0);
    EXPECT_EQ(services::current_menu, 1);
  }
}

TEST_F(ArticleList, UpAndDownWrapAtBothEnds) {
  set_titles(5);
  run({keys::up, keys::down, keys::down, keys::for_character('q'), keys::escape});
  // Selection before each key: 1, up wraps to 5, down wraps to 1, down gives 2, and q leaves it at
  // 2 until Escape.
  const int expected[] = {1, 5, 1, 2, 2};
  ASSERT_EQ(log.at_key.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(testing_support::selected_item(log.at_key[i], 43, 5), expected[i]) << i;
  }
}

TEST_F(ArticleList, EscapeLeftAndRightAllCloseTheListBackToTheFirstMenu) {
  set_titles(3);
  for (std::uint16_t key : {keys::escape, keys::left, keys::right}) {
    // Starts away from 1, so that the value 1 afterwards can only come from closing the list.
    services::current_menu = 3;
    run({key});
    EXPECT_EQ(services::current_menu, 1);
    EXPECT_EQ(services::pulldown_offset, 0);
    EXPECT_EQ(log.keys_left(), 0u);
  }
}

TEST_F(ArticleList, EnterOrSpacePagesTheSectionNamedByTheTitlesNumber) {
  testing_support::ScratchDirectory scratch;
  // Section 12 stands before section 2, so opening the second title by its place in the file would
  // show the twelfth article. Section 1 has to come before 12, because a lookup for 1 also matches
  // the start line of 12.
  testing_support::write_file("KESTRIAD.DAT",
                              "0\n@!1\nFirst article\n@END\n@!12\nTwelfth article\n@END\n"
                              "@!2\nSecond article\n@END\n");
  set_titles(12);
  struct Case {
    std::vector<std::uint16_t> moves;
    std::uint16_t open;
    std::string page;
    int selected;
  };
  const Case cases[] = {
      {{}, keys::space, "First article", 1},
      {{keys::down}, keys::enter, "Second article", 2},
      {{keys::up}, keys::enter, "Twelfth article", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    testing_support::ScreenLog shown;
    console::install_backend(&shown);
    for (std::uint16_t key : c.moves) shown.press(key);
    for (std::uint16_t key : {c.open, keys::escape, keys::escape}) shown.press(key);
    EXPECT_FALSE(articles::article_list_menu().fatal());
    // One wait for each move and one for the opening key come first, so the page is at index moves
    // + 1 and the list again at moves + 2. After one move that makes 4 waits, with the page at
    // index 2. The first Escape leaves the page, the second the list.
    const std::size_t paging = c.moves.size() + 1;
    ASSERT_EQ(shown.at_key.size(), paging + 2);
    EXPECT_EQ(text_at(shown.at_key[paging], 1, 1, static_cast<int>(c.page.size())), c.page);
    EXPECT_EQ(bg(shown.at_key[paging], 1, 1), 1);
    // Back from the page, the list comes again with the same title selected.
    EXPECT_EQ(text_at(shown.at_key[paging + 1], 46, 4, 23), listing_caption);
    EXPECT_EQ(testing_support::selected_item(shown.at_key[paging + 1], 43, 12), c.selected);
  }
}

TEST_F(ArticleList, AnEmptyIndexShowsBothCaptionsOnATwoRowFrameAndOnlyEscapeActs) {
  testing_support::ScratchDirectory scratch;
  // The scratch folder has no data file, so an Enter or Space that tried to page would end in a
  // fatal status and fail inside run.
  run({keys::up, keys::down, keys::enter, keys::space, keys::escape});
  const console::Screen& s = log.at_key.at(0);
  EXPECT_EQ(text_at(s, 40, 4, 35),
            "\xde" + std::string(5, '\xdf') + listing_caption + std::string(5, '\xdf') + "\xdd");
  EXPECT_EQ(text_at(s, 40, 5, 35),
            "\xde" + std::string(6, '\xdc') + escape_caption + std::string(6, '\xdc') + "\xdd");
  EXPECT_EQ(text_at(s, 40, 6, 35), std::string(35, ' '));
  for (const console::Screen& later : log.at_key)
    EXPECT_TRUE(testing_support::looks_same(s, later));
  EXPECT_FALSE(std::filesystem::exists("temp.002"));  // nothing was paged
  EXPECT_EQ(services::current_menu, 1);
  EXPECT_EQ(services::pulldown_offset, 0);
}

}  // namespace
