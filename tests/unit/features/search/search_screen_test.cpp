// The BBS Searcher screen: drawing, stepping the options, what survives reopening, and
// FIND into the browser or the report.
#include "features/search/search_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>

#include "console/input/keys.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "features/search/reset.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"
#include "services/reset.h"
#include "services/run_flags.h"
#include "support/headless.h"
#include "support/open_count.h"
#include "support/records.h"

namespace {

namespace keys = console::keys;
using testing_support::bg_at;
using testing_support::fg_at;
using testing_support::row_trimmed;

// Indexed by item number less one and compared character by character, spelling included. The
// label takes 17 columns, and the value follows after one space.
const char* const first_opening[] = {
    "Minimum Baud    : No Prefrence",
    "Adult Availible : No Prefrence",
    "Pay Board       : No Prefrence",
    "Internet Email  : No Prefrence",
    "Full Internet   : No Prefrence",
    "Doom Type Games : No Prefrence",
    "Rip Graphics    : No Prefrence",
    "Report To       : Screen",
    "FIND",
    "QUIT",
};

// Also indexed by item number less one; the text for the highlighted item is expected on screen
// row 24.
const char* const help_texts[] = {
    "Require your target BBS to support a minimum baud rate.",
    "Require your target BBS to have adult access.",
    "Limit your search to Pay boards, Free boards, or donation.",
    "Require your \"ideal bbs\" to have Internet Email for users.",
    "Require your \"ideal bbs\" to have Internet for users (irc,ftp,etc).",
    "Require your \"ideal bbs\" to allow games like Doom, ROTT between users.",
    "Require your \"ideal bbs\" to have RIP graphics online.",
    "Place the results in a file, to the screen, or to the printer.",
    "Once you set your options, this will look for those bbses.",
    "Go back to the main Kestriad menu.",
};

// The screen each time it waited for a key: its rows, trimmed, and the highlighted item.
struct Snapshot {
  // Index 0 is screen row 1, so shot[23] is row 24.
  std::vector<std::string> rows;
  int selected;
  const std::string& operator[](std::size_t index) const { return rows[index]; }
};

class SearchScreen : public testing_support::HeadlessTest {
 protected:
  // The clock line is compared as text, so the zone is fixed to UTC, and tzset makes the C library
  // take up the new value.
  SearchScreen() {
    setenv("TZ", "UTC", 1);
    tzset();
    services::reset_services();
    search::reset_search();
    services::fill_header_notice();
    search::fill_software_names();
  }
  // Runs the screen with these keys, looking at it each time it waits, and ends on QUIT
  // (Up from item 1, then Enter) unless the keys already leave it.
  std::vector<Snapshot> run(const std::vector<std::uint16_t>& script, bool add_quit = true) {
    std::vector<Snapshot> seen;
    std::size_t next = 0;
    std::vector<std::uint16_t> all = script;
    if (add_quit) {
      // From wherever the highlight is, Down to QUIT is found by looking at the screen.
      all.push_back(0);
    }
    // The callback holds references to locals of run and stays installed after run returns. Code
    // that opens the screen again must go through run or set its own callback first.
    keys.on_idle = [&] {
      Snapshot shot{{}, selected_item()};
      for (int row = 1; row <= 25; ++row) shot.rows.push_back(row_trimmed(row));
      seen.push_back(shot);
      if (next >= all.size()) return;
      const std::uint16_t key = all[next++];
      if (key != 0) {
        keys.press(key);
      } else {
        // The 0 key stands for leaving by way of QUIT: with item 9 highlighted this presses Down
        // once and then Enter, with item 1 nine times and then Enter.
        for (int item = selected_item(); item != 10; item = item % 10 + 1) keys.press(keys::down);
        keys.press(keys::enter);
      }
    };
    search::search_options_screen();
    return seen;
  }
  // The item drawn in 4 on 7.
  static int selected_item() {
    // Items 1 to 10 sit on rows 4 to 13, so the item is the row less 3. The result is 0 when none
    // of these rows starts in the highlight colours.
    for (int row = 4; row <= 13; ++row) {
      if (fg_at(1, row) == 4 && bg_at(1, row) == 7) return row - 3;
    }
    return 0;
  }
  testing_support::ScratchDirectory scratch;
};

// Item 1..10 as drawn, left of the box at column 55.
std::string item_text(const Snapshot& shot, int item) {
  // Item 1 is on screen row 4, which is index 3, hence the 2 added. The cut at 54 columns keeps
  // the box out, and the erase drops the blanks before it. On an empty row find_last_not_of gives
  // npos, which wraps to 0 when 1 is added, so the result is an empty string.
  std::string text = shot[static_cast<std::size_t>(item) + 2].substr(0, 54);
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::vector<std::string> items_of(const Snapshot& shot) {
  std::vector<std::string> items;
  for (int item = 1; item <= 10; ++item) items.push_back(item_text(shot, item));
  return items;
}

TEST_F(SearchScreen, FirstOpeningDrawsEveryPiece) {
  // The base value is 09:05 UTC on that day; 3 hours and 7 minutes more give 12:12.
  keys.set_time(826794300 + 3 * 3600 + 7 * 60);  // 1996-03-14 12:12 UTC
  const auto seen = run({});
  const auto& first = seen.front();
  EXPECT_EQ(items_of(first),
            std::vector<std::string>(std::begin(first_opening), std::end(first_opening)));
  EXPECT_EQ(first.selected, 1);
  // Offset 49 is column 50, where the title and the clock both start.
  EXPECT_EQ(first[0].substr(49), "BBS Searcher v1.91");
  EXPECT_EQ(first[1].substr(49), "Time: 12:12  Date: 3/14/1996");
  EXPECT_EQ(first[2], "Search Options  :");
  // The box covers columns 55 to 77, two corners and 21 line characters, on rows 4 to 9. It shares
  // those rows with the first six items.
  EXPECT_EQ(first[3].substr(54), "\xda" + std::string(21, '\xc4') + "\xbf");
  EXPECT_EQ(first[4].substr(54), "\xb3 Use your ARROW keys \xb3");
  EXPECT_EQ(first[5].substr(54), "\xb3 to navigate.  High- \xb3");
  EXPECT_EQ(first[6].substr(54), "\xb3 light QUIT to exit  \xb3");
  EXPECT_EQ(first[7].substr(54), "\xb3 and FIND to search  \xb3");
  EXPECT_EQ(first[8].substr(54), "\xc0" + std::string(21, '\xc4') + "\xd9");
  EXPECT_EQ(first[23], help_texts[0]);
}

TEST_F(SearchScreen, Colours) {
  // The callback can run more than once, and the flag keeps the checks and the two leaving keys to
  // the first wait.
  bool checked = false;
  keys.on_idle = [&] {
    if (checked) return;
    checked = true;
    // Item 1 selected: its label in 4 on 7, the others in 2 on 1, values in 6 on 0.
    EXPECT_EQ(fg_at(1, 4), 4);
    EXPECT_EQ(bg_at(17, 4), 7);
    EXPECT_EQ(fg_at(1, 5), 2);
    EXPECT_EQ(bg_at(17, 5), 1);
    EXPECT_EQ(bg_at(18, 5), 0);
    EXPECT_EQ(fg_at(19, 5), 6);
    EXPECT_EQ(fg_at(19, 4), 6);
    EXPECT_EQ(bg_at(19, 4), 0);
    EXPECT_EQ(bg_at(17, 12), 1);  // FIND's label is 17 characters too
    EXPECT_EQ(bg_at(18, 12), 0);
    EXPECT_EQ(fg_at(50, 1), 2);
    // The blue band runs from column 50 to 77, 28 columns, which is the full width of a clock line
    // such as the one for 3/14/1996 and wider than the title.
    EXPECT_EQ(bg_at(77, 1), 1);
    EXPECT_EQ(bg_at(78, 1), 0);
    EXPECT_EQ(bg_at(1, 3), 1);
    EXPECT_EQ(bg_at(17, 3), 1);
    EXPECT_EQ(fg_at(55, 4), 2);
    EXPECT_EQ(bg_at(55, 4), 0);
    EXPECT_EQ(fg_at(1, 24), 4);
    EXPECT_EQ(fg_at(70, 24), 4);
    EXPECT_EQ(fg_at(71, 24), 7);
    // The cursor rests at the start of the row just below QUIT.
    EXPECT_EQ(console::screen().row, 14);
    EXPECT_EQ(console::screen().column, 1);
    // Up from item 1 wraps round to QUIT, so Enter then ends the screen and the checks after the
    // call can run.
    keys.press(keys::up);
    keys.press(keys::enter);
  };
  search::search_options_screen();
  // On leaving: a clear screen in 7 on 0 and a normal cursor.
  EXPECT_EQ(row_trimmed(4), "");
  EXPECT_EQ(console::screen().foreground, 7);
  EXPECT_EQ(console::screen().background, 0);
  EXPECT_EQ(console::screen().cursor_shape, console::CursorShape::normal);
}

// Ten Downs go once round and back to item 1; two Ups then cross the top edge to 10 and reach 9.
// Twelve keys give the thirteen screens compared here.
TEST_F(SearchScreen, HighlightWrapsAndRowTwentyFourFollowsIt) {
  std::vector<std::uint16_t> script(10, keys::down);
  script.push_back(keys::up);
  script.push_back(keys::up);
  const auto seen = run(script);
  const int expected_items[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 10, 9};
  for (std::size_t i = 0; i < std::size(expected_items); ++i) {
    const int item = expected_items[i];
    EXPECT_EQ(seen[i].selected, item) << i;
    EXPECT_EQ(seen[i][23], help_texts[item - 1]) << i;
    EXPECT_EQ(item_text(seen[i], item), first_opening[item - 1]);
  }
}

TEST_F(SearchScreen, EnterStepsEachOptionAndWraps) {
  struct Case {
    int item;
    std::vector<std::string> values;  // shown after each Enter, starting from the opening value
  };
  // Each list ends with the value it began with. That matters for items 1 and 8, which outlive a
  // run: the full turn leaves them at their opening value for whatever opens the screen next.
  const Case cases[] = {
      {1,
       {" No Prefrence", " 2400", " 9600", " 14400", " 28800", " 33600", " ISDN", " No Prefrence"}},
      {2, {" No Prefrence", " No", " Yes", " No Prefrence"}},
      {3, {" No Prefrence", " No", " Yes", " Donation", " No Prefrence"}},
      {4, {" No Prefrence", " No", " Yes", " No Prefrence"}},
      {5, {" No Prefrence", " No", " Yes", " No Prefrence"}},
      {6, {" No Prefrence", " No", " Yes", " No Prefrence"}},
      {7, {" No Prefrence", " No", " Yes", " No Prefrence"}},
      {8, {" Screen", " Printer", " RESULTS.TXT", " Screen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<std::uint16_t> script(static_cast<std::size_t>(c.item) - 1, keys::down);
    for (std::size_t i = 1; i < c.values.size(); ++i) script.push_back(keys::enter);
    const auto seen = run(script);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // It takes item - 1 Downs to reach the item, so that snapshot shows its opening value and
      // each later one shows one more Enter. For item 3, seen[2] is the opening value and seen[3]
      // shows No.
      const Snapshot& shot = seen[static_cast<std::size_t>(c.item) - 1 + i];
      EXPECT_EQ(shot.selected, c.item);
      EXPECT_EQ(item_text(shot, c.item).substr(17), c.values[i]);
    }
  }
}

TEST_F(SearchScreen, OtherKeysOnlyRedrawAndTheClockMovesOn) {
  std::vector<Snapshot> seen;
  // The first four keys must change nothing. Up and Enter then leave through QUIT, so the sixth
  // snapshot has the highlight on item 10 and is left out of the comparison below.
  const std::uint16_t script[] = {keys::escape, keys::space, keys::for_character('x'),
                                  keys::left,   keys::up,    keys::enter};
  std::size_t next = 0;
  keys.on_idle = [&] {
    Snapshot shot{{}, selected_item()};
    for (int row = 1; row <= 25; ++row) shot.rows.push_back(row_trimmed(row));
    seen.push_back(shot);
    // A minute passes before the first key; the clock is read again for each drawing.
    if (next < std::size(script)) {
      // 61000 milliseconds carry the clock from 09:05 to 09:06 whatever the seconds were at the
      // start.
      keys.press_after(next == 0 ? 61000 : 0, script[next]);
      ++next;
    }
  };
  search::search_options_screen();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0][1].substr(49), "Time: 09:05  Date: 3/14/1996");
  for (std::size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(seen[i][1].substr(49), "Time: 09:06  Date: 3/14/1996");
    // Compared with seen[1] and not with seen[0], whose clock line still shows the earlier minute.
    EXPECT_EQ(seen[i].rows, seen[1].rows);
    EXPECT_EQ(seen[i].selected, 1);
  }
  EXPECT_EQ(items_of(seen[4]),
            std::vector<std::string>(std::begin(first_opening), std::end(first_opening)));
}

TEST_F(SearchScreen, SpeedAndDestinationSurviveReopeningTheRestDoNot) {
  std::vector<std::uint16_t> script;
  for (int step = 0; step < 4; ++step) script.push_back(keys::enter);  // 28800
  script.push_back(keys::down);
  script.push_back(keys::enter);  // Adult: No
  script.push_back(keys::down);
  script.push_back(keys::enter);  // Pay: No
  // Five Downs lead from item 3 to item 8.
  for (int i = 0; i < 5; ++i) script.push_back(keys::down);
  script.push_back(keys::enter);  // Report To: Printer
  run(script);
  // The stored number is the count of steps from the first choice: four Enters give 4 for 28800,
  // and one Enter gives 1 for Printer.
  EXPECT_EQ(search::search_options.min_baud, 4);
  EXPECT_EQ(search::search_options.report_to, 1);

  // Nothing is reset between the two runs, so what this opening shows is what the screen itself
  // kept or cleared.
  const auto seen = run({});
  const std::vector<std::string> expected = {"Minimum Baud    : 28800",
                                             "Adult Availible : No Prefrence",
                                             "Pay Board       : No Prefrence",
                                             "Internet Email  : No Prefrence",
                                             "Full Internet   : No Prefrence",
                                             "Doom Type Games : No Prefrence",
                                             "Rip Graphics    : No Prefrence",
                                             "Report To       : Printer",
                                             "FIND",
                                             "QUIT"};
  EXPECT_EQ(items_of(seen.front()), expected);
  EXPECT_EQ(seen.front().selected, 1);
  EXPECT_EQ(seen.front()[23], help_texts[0]);
}

TEST_F(SearchScreen, FindToTheScreenOpensTheBrowserAndComesBackOnFind) {
  search_fixtures::write_bbs({{.name = "Zulu"}, {.name = "Alpha"}});
  // Eight Downs put the highlight on FIND in seen[8]. Enter makes seen[9] the browser's first
  // page, and Escape makes seen[10] the option screen again.
  std::vector<std::uint16_t> script(8, keys::down);
  script.push_back(keys::enter);   // FIND
  script.push_back(keys::escape);  // leaves the browser
  const auto seen = run(script);
  EXPECT_EQ(seen[9][0], "                       CUSTOM BBS LISTING:");
  // Alpha is second in the file but first here, because the browser shows the sorted list.
  EXPECT_EQ(seen[9][4].substr(0, 12), "  1. Alpha  ");
  EXPECT_EQ(seen[10].selected, 9);
  EXPECT_EQ(search::result_count, 2);
  EXPECT_TRUE(std::filesystem::exists(search::trace_file));
  EXPECT_FALSE(std::filesystem::exists(search::report_file));
}

// With no bbs.dat there is nothing to match. The browser never waits for a key, so seen[9], right
// after Enter, is already the option screen. At least 1250 milliseconds on the test clock must
// have passed by the end of the run.
TEST_F(SearchScreen, FindWithNoMatchBeepsAndComesBack) {
  std::vector<std::uint16_t> script(8, keys::down);
  script.push_back(keys::enter);
  const auto seen = run(script);
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_GE(keys.now_ms(), 1250u);
  EXPECT_EQ(seen[9].selected, 9);
  EXPECT_EQ(seen[9][3].substr(0, 12), "Minimum Baud");
}

TEST_F(SearchScreen, FindToAFileOrThePrinterWritesTheReport) {
  struct Case {
    int presses;  // Enter on Report To
    const char* output;
    const char* printer_setting;
  };
  // Two Enters on Report To reach RESULTS.TXT and one reaches Printer, counted from Screen.
  const Case cases[] = {{2, search::report_file, nullptr}, {1, "printed.txt", "printed.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The destination outlives a run. Without this reset the second case would start at
    // RESULTS.TXT, and its one Enter would wrap to Screen and open the browser.
    search::reset_search_options();
    std::filesystem::remove(search::report_file);
    if (c.printer_setting) setenv("KESTRIAD_PRINTER", c.printer_setting, 1);
    search_fixtures::write_bbs({{.name = "Zulu"}, {.name = "Alpha"}});
    std::vector<std::uint16_t> script(7, keys::down);
    for (int i = 0; i < c.presses; ++i) script.push_back(keys::enter);
    script.push_back(keys::down);
    script.push_back(keys::enter);
    const auto seen = run(script);
    unsetenv("KESTRIAD_PRINTER");
    const std::string report = testing_support::read_file(c.output);
    // The report keeps the order of the file, so Zulu comes first here, unlike in the browser.
    EXPECT_NE(report.find("  1. Zulu"), std::string::npos);
    EXPECT_NE(report.find("  2. Alpha"), std::string::npos);
    EXPECT_EQ(report.back() == '\f', c.printer_setting != nullptr);
    EXPECT_TRUE(std::filesystem::exists(search::trace_file));
    // The screen comes straight back with FIND still highlighted.
    const Snapshot& after = seen[9 + static_cast<std::size_t>(c.presses)];
    EXPECT_EQ(after.selected, 9);
    EXPECT_EQ(after[0].substr(49), "BBS Searcher v1.91");
  }
}

// A FIND reads bbs.dat once for its list, its pages and its cards (and once more for a
// report), however many records it holds; the next FIND reads the file as it is then.
TEST_F(SearchScreen, EachFindReadsTheRecordFileAfreshAndOnce) {
  std::vector<search_fixtures::Fields> boards = search_fixtures::numbered(300, "Old ");
  search_fixtures::write_bbs(boards);
  // Set up after the records are written, so that writing them is not counted.
  testing_support::OpenCount watch(search::record_file);
  std::vector<std::uint16_t> browse(8, keys::down);
  // Enter on FIND shows page 1 in seen[9], Page Down shows page 2 in seen[10], and Enter opens a
  // card in seen[11]. One Escape closes the card and the next leaves the browser. Page 2 starts at
  // Old 019, so a page holds 19 boards.
  for (std::uint16_t key : {keys::enter, keys::page_down, keys::enter, keys::escape, keys::escape})
    browse.push_back(key);
  const auto first = run(browse);
  EXPECT_EQ(watch.opens(), 1);
  EXPECT_EQ(first[9][4].substr(0, 13), "  1. Old 000 ");
  EXPECT_EQ(first[11][9].substr(2, 8), "Old 019 ");  // the card of page 2's first row
  EXPECT_EQ(search::result_count, 300);

  // A shorter file with a new first name: a list, page or card kept from the first FIND would show
  // 300 results or the old name.
  boards.resize(30);
  boards[0].name = "New Board";
  search_fixtures::write_bbs(boards);
  // Called only to discard what rewriting the file may have added; each call to opens must start
  // the count afresh for the next check to be 1.
  watch.opens();
  const auto second = run(browse);
  EXPECT_EQ(watch.opens(), 1);
  EXPECT_EQ(second[9][4].substr(0, 15), "  1. New Board ");
  EXPECT_EQ(second[11][9].substr(2, 8), "Old 019 ");
  EXPECT_EQ(search::result_count, 30);

  // Seven Downs to Report To, two Enters to RESULTS.TXT, then Down and Enter on FIND.
  std::vector<std::uint16_t> report(7, keys::down);
  for (std::uint16_t key : {keys::enter, keys::enter, keys::down, keys::enter})
    report.push_back(key);
  run(report);
  EXPECT_EQ(watch.opens(), 2);  // the list and the report's own scan
  EXPECT_NE(testing_support::read_file(search::report_file).find(" 30. Old 029"),
            std::string::npos);

  // With the file gone the count must fall to 0 and not stay at 30 from the search before. The
  // destination is still RESULTS.TXT from the last run, so no browser opens.
  std::filesystem::remove(search::record_file);
  std::vector<std::uint16_t> find(8, keys::down);
  find.push_back(keys::enter);
  run(find);
  EXPECT_EQ(search::result_count, 0);
}

}  // namespace
