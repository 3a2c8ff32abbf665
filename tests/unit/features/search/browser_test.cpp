// The result browser on the headless console: paging, the highlight and the card.
#include "features/search/browser.h"

#include <gtest/gtest.h>

#include "console/input/keys.h"
#include "features/search/match.h"
#include "features/search/reset.h"
#include "features/search/search_options.h"
#include "services/reset.h"
#include "services/run_flags.h"
#include "support/headless.h"
#include "support/records.h"

namespace {

namespace keys = console::keys;
using search_fixtures::Fields;
using testing_support::cell_text;
using testing_support::fg_at;
using testing_support::row_text;
using testing_support::row_trimmed;

// Search state, services and the console are shared by the whole program, so each test starts by
// resetting them. A test then calls search_over, queues its keys and runs browse_results, which
// returns once Escape leaves the list.
class Browser : public testing_support::HeadlessTest {
 protected:
  Browser() {
    services::reset_services();
    search::reset_search();
    search::fill_software_names();
    // The same values as open_options in match_test.cpp: no preference anywhere. A record is then
    // left out only for software -1 or for repeating the name of the record before it.
    search::search_options = {0, 2, 3, 2, 2, 0, 2, 2};
  }
  // Goes through the real file and the real match, so the rows the browser shows come in name
  // order and not in the order given here.
  void search_over(const std::vector<Fields>& records) {
    search_fixtures::write_bbs(records);
    search::run_match();
  }
  // Rows 5..23 of the page: the trimmed text, and the rows drawn in the highlight colour.
  static std::vector<std::string> page_rows() {
    std::vector<std::string> rows;
    // Stops at the first blank row, so a gap in the page would shorten the list and fail the
    // comparison. Rows 5 to 23 give a page of 19.
    for (int row = 5; row <= 23 && !row_trimmed(row).empty(); ++row)
      rows.push_back(row_trimmed(row));
    return rows;
  }
  static std::vector<int> highlighted_rows() {
    std::vector<int> rows;
    // Looks at every row without stopping at blanks, so a highlight left behind on an emptied row
    // is reported as well. Only column 1 is tested, standing for the whole row.
    for (int row = 5; row <= 23; ++row) {
      if (fg_at(1, row) == 12) rows.push_back(row);
    }
    return rows;
  }
  testing_support::ScratchDirectory scratch;
};

std::string board_row(int number, int board) {
  return console::format(
      "%3d. Board %03d               555-0100 216 Renegade           "
      "[-----] N 28800",
      number, board);
}

TEST_F(Browser, NoMatchBeepsShowsOneLineAndPausesASecond) {
  // Old text is put on row 15 to show what the message covers. It is written from column 10, so
  // the first nine characters, "search sc", stay in front of it and keep their colour 7.
  console::move_cursor(1, 15);
  console::put_text("search screen line");
  // A record with software -1 is never listed, which gives a file that has a record but no match.
  search_over({{.software = -1}});
  search::browse_results();
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_EQ(keys.now_ms(), 250u + 1000u);
  EXPECT_EQ(row_trimmed(15), "search scNo BBSs meet that criteria");
  EXPECT_EQ(fg_at(10, 15), 12);
  EXPECT_EQ(fg_at(1, 15), 7);
}

TEST_F(Browser, HeadersAndTheFirstPage) {
  search_over(search_fixtures::numbered(3));
  // Keys are queued before the call because browse_results does not return until it has read an
  // Escape.
  keys.press(keys::escape);
  search::browse_results();
  EXPECT_EQ(row_trimmed(1), "                       CUSTOM BBS LISTING:");
  EXPECT_EQ(row_trimmed(2),
            "Use your arrow keys to select bbs, press ENTER to view in detail.  ESC to Quit");
  EXPECT_EQ(row_trimmed(3), "PAGE-DOWN to view another page, PAGE-UP to go back one.");
  EXPECT_EQ(row_trimmed(4),
            "###  BBS Name              BBS Number AC  Software           Flags   P Baud");
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(fg_at(1, row), 10) << row;
  EXPECT_EQ(page_rows(),
            (std::vector<std::string>{board_row(1, 0), board_row(2, 1), board_row(3, 2)}));
  EXPECT_EQ(highlighted_rows(), std::vector<int>{5});
  EXPECT_EQ(fg_at(1, 6), 15);
  EXPECT_EQ(keys.bells(), 0);
}

TEST_F(Browser, PagingAndItsRefusals) {
  struct Case {
    const char* what;
    int matches;
    std::vector<std::uint16_t> keys;
    int bells;
    std::vector<int> boards_shown;  // by page row
    int highlighted;                // screen row
  };
  const auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  // A page holds 19 rows, so 19 matches have no second page, while 20 leave one row on it. Each
  // refused key rings once: with 20 matches, page-down, down, page-down moves once and is refused
  // twice. With 130 matches, six page-downs skip 6 * 19 = 114 boards, and the last page shows 114
  // to 129.
  const Case cases[] = {
      {"one match refuses every move",
       1,
       {keys::up, keys::down, keys::page_down, keys::page_up},
       4,
       {0},
       5},
      {"one full page", 19, {keys::page_down}, 1, range(0, 18), 5},
      {"down to the last row of a full page", 19, std::vector<std::uint16_t>(18, keys::down), 0,
       range(0, 18), 23},
      {"down past the last row", 19, std::vector<std::uint16_t>(19, keys::down), 1, range(0, 18),
       23},
      {"up on the first row does not turn back", 20, {keys::page_down, keys::up}, 1, {19}, 5},
      {"second page holds one row", 20, {keys::page_down, keys::down, keys::page_down}, 2, {19}, 5},
      {"back to the first page on its first row",
       20,
       {keys::down, keys::down, keys::page_down, keys::page_up, keys::page_up},
       1,
       range(0, 18),
       5},
      {"other keys are ignored",
       3,
       {keys::space, keys::home, keys::f2, keys::for_character('q')},
       0,
       range(0, 2),
       5},
      {"past a hundred matches", 130, std::vector<std::uint16_t>(6, keys::page_down), 0,
       range(114, 129), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, rows drawn by a longer page of the case before could be taken for rows of this
    // one.
    console::reset_screen();
    search_over(search_fixtures::numbered(c.matches));
    // The bell count runs on through all the cases, so only the difference belongs to this one.
    const int bells_before = keys.bells();
    for (std::uint16_t key : c.keys) keys.press(key);
    keys.press(keys::escape);
    search::browse_results();
    EXPECT_EQ(keys.bells() - bells_before, c.bells);
    std::vector<std::string> expected;
    for (std::size_t r = 0; r < c.boards_shown.size(); ++r) {
      // The number in front restarts on each page: with 20 matches the second page shows board 19
      // as row 1, not as row 20.
      expected.push_back(board_row(static_cast<int>(r) + 1, c.boards_shown[r]));
    }
    EXPECT_EQ(page_rows(), expected);
    EXPECT_EQ(highlighted_rows(), std::vector<int>{c.highlighted});
    // A full page ends on row 23, and its last line end must not leave anything on the row below.
    EXPECT_EQ(row_trimmed(24), "");
  }
}

TEST_F(Browser, AMoveRedrawsTheHighlightAndItsNeighboursOnly) {
  search_over(search_fixtures::numbered(6));
  keys.press(keys::down);
  keys.press(keys::down);
  int presses = 0;
  // Runs when the queued keys are used up, here with the highlight on row 7 after two moves down.
  // The counter lets it act only once, so the marks are not set again after the move they are
  // meant to test.
  keys.on_idle = [&] {
    if (presses++ > 0) return;
    // Mark every page row; after one more move only three rows may have been redrawn.
    for (int row = 5; row <= 10; ++row) console::set_glyph(31, row, '#');
    keys.press(keys::up);
    keys.press(keys::escape);
  };
  search::browse_results();
  // The move up goes from row 7 to row 6, so rows 5, 6 and 7 are drawn again and show the 5 of
  // their phone number in column 31. Rows 8 to 10 keep the mark.
  EXPECT_EQ(highlighted_rows(), std::vector<int>{6});
  EXPECT_EQ(cell_text(31, 5, 1) + cell_text(31, 6, 1) + cell_text(31, 7, 1), "555");
  for (int row : {8, 9, 10}) EXPECT_EQ(cell_text(31, row, 1), "#") << row;
}

TEST_F(Browser, UnknownSpeedStillEndsItsRowOnThePage) {
  // Speed 0 has no text, so the first row stops after its pay letter. The line end must still
  // follow, or the second board would continue on the same row.
  search_over({{.name = "A Slow One", .max_baud = 0}, {.name = "B Next"}});
  keys.press(keys::escape);
  search::browse_results();
  EXPECT_EQ(row_trimmed(5),
            "  1. A Slow One              555-0100 216 Renegade           [-----] N");
  EXPECT_EQ(row_text(6).substr(0, 12), "  2. B Next ");
}

struct CardCase {
  const char* what;
  Fields record;
  std::vector<std::string> rows;  // screen rows 10 to 14 from column 3, trimmed
};

class Card : public Browser {
 protected:
  // Opens the card of the only match and returns the screen as it stood then.
  console::Screen open_card(const Fields& record) {
    search_over({record});
    console::Screen while_open;
    keys.press(keys::enter);
    bool done = false;
    // By the first idle call Enter has been handled and the card is waiting for a key, so this is
    // the moment to copy the screen. The lambda refers to locals of open_card and is therefore
    // good only while browse_results runs.
    keys.on_idle = [&] {
      if (done) return;
      done = true;
      while_open = console::screen();
      // Two are needed: the first closes the card, the second leaves the list behind it.
      keys.press(keys::escape);
      keys.press(keys::escape);
    };
    search::browse_results();
    return while_open;
  }
};

std::string trimmed_from(const console::Screen& screen, int column, int row, int last_column) {
  std::string text;
  for (int col = column; col <= last_column; ++col)
    text += static_cast<char>(screen.at(col, row).glyph);
  // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so everything is
  // erased and the result is an empty string.
  return text.erase(text.find_last_not_of(' ') + 1);
}

TEST_F(Card, Texts) {
  // The last case fixes what codes without a text do: they leave their place empty and the rest of
  // the line stays, giving "()" for the area code and "You for access on Odd." for pay. The adult
  // flag counts as set for 3 as well as for 1.
  const CardCase cases[] = {
      {"everything set",
       search_fixtures::night_owl,
       {"Night Owl                      (216)555-0199  Max Baud: ISDN",
        "Flags: Adult.  Rip.  Graphical games.  Software: Shockwave:Pro",
        "You must pay for access on Night Owl.",
        "This BBS has full internet online.  This BBS has internet email online.",
        "Late-night chat and door games."}},
      {"nothing set, free",
       {.name = "Plain",
        .area_code = 0,
        .phone = "555-0001",
        .software = 7,
        .pay = 0,
        .max_baud = 1},
       {"Plain                          (330)555-0001  Max Baud: 2400",
        "Flags: No special flags.  Software: Other", "You don't have to pay for access on Plain.",
        "", ""}},
      {"donation, email only",
       {.name = "Giver", .area_code = 2, .software = 22, .pay = 2, .inet_email = 1, .max_baud = 3},
       {"Giver                          (440)555-0100  Max Baud: 14400",
        "Flags: No special flags.  Software: Spitfire", "You may donate for access on Giver.",
        "This BBS has internet email online.", ""}},
      {"codes out of range",
       {.name = "Odd", .area_code = 7, .software = 99, .adult = 3, .pay = 9, .max_baud = 0},
       {"Odd                            ()555-0100  Max Baud:", "Flags: Adult.  Software: Unknown",
        "You for access on Odd.", "", ""}},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::reset_screen();
    const console::Screen card = open_card(c.record);
    for (int row = 10; row <= 14; ++row) {
      // Reading stops at column 78 because the frame's right side stands in column 79 and would
      // otherwise end up in the text.
      EXPECT_EQ(trimmed_from(card, 3, row, 78), c.rows[static_cast<std::size_t>(row) - 10]) << row;
    }
  }
}

TEST_F(Card, FrameColoursAndRestoredRows) {
  // Twelve boards fill rows 5 to 16, so there are list rows under the whole card, rows 9 to 15,
  // and one below it to compare.
  std::vector<Fields> records = search_fixtures::numbered(12);
  // The replacement keeps the name "Board 005", so it still sorts sixth. Five moves down reach it
  // on row 10, which the card itself then covers.
  records[5] = {.name = "Board 005", .adult = 1, .comment = "Friendly sysop."};
  search_over(records);
  console::Screen before_card;
  console::Screen while_open;
  for (int i = 0; i < 5; ++i) keys.press(keys::down);
  int idle = 0;
  // One step for each time the browser runs out of keys: copy the list and open the card, copy the
  // card and close it, then leave the list. The copies must be taken before the next key is
  // queued.
  keys.on_idle = [&] {
    if (idle == 0) {
      before_card = console::screen();
      keys.press(keys::enter);
    } else if (idle == 1) {
      while_open = console::screen();
      keys.press(keys::escape);
    } else if (idle == 2) {
      keys.press(keys::escape);
    }
    ++idle;
  };
  search::browse_results();

  const auto fg = [&](int col, int row) {
    return console::foreground_of(while_open.at(col, row).attribute);
  };
  // The frame is 1 + 77 + 1 = 79 columns wide, so column 80 still belongs to the list, as checked
  // below.
  EXPECT_EQ(trimmed_from(while_open, 1, 9, 80), "\xda" + std::string(77, '\xc4') + "\xbf");
  EXPECT_EQ(trimmed_from(while_open, 1, 15, 80), "\xc0" + std::string(77, '\xc4') + "\xd9");
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(while_open.at(1, row).glyph, 0xB3);
    EXPECT_EQ(while_open.at(79, row).glyph, 0xB3);
    EXPECT_EQ(fg(79, row), 9);
  }
  EXPECT_EQ(while_open.at(80, 9), before_card.at(80, 9));
  EXPECT_EQ(while_open.at(1, 16), before_card.at(1, 16));
  EXPECT_EQ(fg(1, 9), 9);
  EXPECT_EQ(fg(3, 10), 12);
  // The columns follow from the text lengths: "Flags: " takes 3 to 9, "Adult.  " 10 to 17 and
  // "Software: " 18 to 27, so the name starts at 28. A change of wording moves them.
  EXPECT_EQ(fg(3, 11), 11);   // "Flags: "
  EXPECT_EQ(fg(10, 11), 10);  // "Adult.  "
  EXPECT_EQ(fg(18, 11), 11);  // "Software: "
  EXPECT_EQ(fg(28, 11), 10);  // the software name
  EXPECT_EQ(fg(3, 12), 12);
  EXPECT_EQ(fg(3, 14), 10);
  EXPECT_EQ(trimmed_from(while_open, 3, 14, 78), "Friendly sysop.");

  // Compares the live screen, glyph and colour, with the copy taken before the card opened; row 16
  // is included to catch a card that restores or draws one row too many.
  for (int row = 9; row <= 16; ++row) {
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(console::screen().at(col, row), before_card.at(col, row)) << col << "," << row;
    }
  }
  EXPECT_EQ(highlighted_rows(), std::vector<int>{10});
  EXPECT_EQ(idle, 3);
}

}  // namespace
