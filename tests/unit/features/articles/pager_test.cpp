// The article pager on the headless console: its page and status lines, every key, the
// beep at the end, colour codes, long lines, the state it leaves, and the printout's
// bytes through a printer that is a file.
#include "features/articles/pager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/input/keys.h"
#include "services/header_notice.h"
#include "services/reset.h"
#include "services/run_flags.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
using testing_support::bg;
using testing_support::fg;
using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::text_at;
using testing_support::trimmed_row;
using testing_support::write_file;

// Exactly 78 characters, trailing blanks included, because the tests compare it with columns 2 to
// 79 of row 24; a change of wording has to keep that length.
const std::string key_line =
    " UP/DOWN - move page   ESC - exit viewer   F2 - print article                 ";

// An article of numbered lines as extraction leaves it in temp.002.
std::string numbered_article(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class Pager : public testing_support::HeadlessTest {
 protected:
  Pager() {
    console::install_backend(&screens);
    services::reset_services();
    services::fill_header_notice();
    // A printer set in the surrounding environment would otherwise receive the F2 printouts. The
    // destructor clears the variable again so that one test's printer does not reach the next.
    unsetenv("KESTRIAD_PRINTER");
  }
  ~Pager() override { unsetenv("KESTRIAD_PRINTER"); }
  void run(const std::vector<std::uint16_t>& script) {
    // The keys are queued first because page_article takes them itself while it runs. A script
    // ends with Escape, the key that lets it return.
    for (std::uint16_t key : script) screens.press(key);
    articles::page_article();
  }
  std::string printer_path() const { return (dir.path() / "printer.out").string(); }
  void print_to_file() { setenv("KESTRIAD_PRINTER", printer_path().c_str(), 1); }

  ScratchDirectory dir;
  // Keeps a copy of the screen for each key taken, so at_key[k] is what stood there before key k
  // had its effect.
  testing_support::ScreenLog screens;
};

TEST_F(Pager, APageOnBlueWithTheTwoStatusLines) {
  write_file("temp.002", numbered_article(3));
  run({keys::escape});
  ASSERT_EQ(screens.at_key.size(), 1u);
  const console::Screen& s = screens.at_key[0];
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(trimmed_row(s, row), row <= 3 ? "line " + std::to_string(row - 1) : "") << row;
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(bg(s, col, row), 1) << col << "," << row;
  }
  EXPECT_EQ(fg(s, 1, 1), 7);
  EXPECT_EQ(text_at(s, 2, 24, 78), key_line);
  const std::string welcome = text_at(s, 2, 25, 78);
  EXPECT_NE(welcome.find("Kestriad"), std::string::npos) << welcome;
  EXPECT_NE(welcome.find("555-"), std::string::npos) << welcome;
  for (int row : {24, 25}) {
    for (int col = 2; col <= 79; ++col) {
      ASSERT_EQ(fg(s, col, row), 12) << col << "," << row;
      ASSERT_EQ(bg(s, col, row), 4) << col << "," << row;
    }
    EXPECT_EQ(text_at(s, 1, row, 1) + text_at(s, 80, row, 1), "  ");
    EXPECT_EQ(bg(s, 1, row), 1);
    EXPECT_EQ(bg(s, 80, row), 1);
  }
  EXPECT_EQ(s.column, 1);
  EXPECT_EQ(s.row, 20);
}

std::vector<std::uint16_t> repeat(std::uint16_t key, int times) {
  // The parentheses matter: with braces the count and the key would become a list of two elements.
  return std::vector<std::uint16_t>(static_cast<std::size_t>(times), key);
}

std::vector<std::uint16_t> keys_of(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  // Lets page_article return, and gives tops one entry more than the keys a case names: Down,
  // Enter and this Escape make the three tops 0, 23 and 46.
  all.push_back(keys::escape);
  return all;
}

struct PagingCase {
  const char* name;
  int lines;
  std::vector<std::uint16_t> keys;  // Escape appended
  std::vector<int> tops;            // the top line at each key taken
  int bells;
};

// A page is 23 lines, and Page Down moves only if the new top is still inside the article;
// otherwise it beeps. With 47 lines, 23 and 46 are reached and 69 is refused; with 24 lines, 23 is
// reached and 46 refused; with 23 lines even the first step is refused.
TEST_F(Pager, PagingCases) {
  const PagingCase cases[] = {
      {"one page: Page Down beeps, Up and Home stay",
       23,
       keys_of({{keys::page_down, keys::page_up, keys::up, keys::home}}),
       {0, 0, 0, 0, 0},
       1},
      {"47 lines: to 23, to 46, beep; Up to 23 and 0 and stays",
       47,
       keys_of({{keys::page_down, keys::page_down, keys::page_down, keys::up, keys::up, keys::up}}),
       {0, 23, 46, 46, 23, 0, 0},
       1},
      {"Down and Enter page down", 47, keys_of({{keys::down, keys::enter}}), {0, 23, 46}, 0},
      {"Page Up and Home from the last page",
       70,
       keys_of({repeat(keys::page_down, 3), {keys::page_up, keys::home}}),
       {0, 23, 46, 69, 46, 0},
       0},
      {"24 lines: the last one alone on page two",
       24,
       keys_of({repeat(keys::page_down, 2)}),
       {0, 23, 23},
       1},
      {"other keys only redraw",
       47,
       keys_of({{keys::page_down, keys::for_character('x'), keys::f1, keys::left, keys::right,
                 keys::space, keys::end}}),
       {0, 23, 23, 23, 23, 23, 23, 23},
       0},
      {"an empty article", 0, keys_of({{keys::page_down, keys::up, keys::home}}), {0, 0, 0, 0}, 1},
      {"more than 350 pieces are all there",
       400,
       keys_of({repeat(keys::page_down, 18)}),
       {0, 23, 46, 69, 92, 115, 138, 161, 184, 207, 230, 253, 276, 299, 322, 345, 368, 391, 391},
       1},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScreenLog run_screens;
    console::install_backend(&run_screens);
    console::reset_console();
    write_file("temp.002", numbered_article(c.lines));
    for (std::uint16_t key : c.keys) run_screens.press(key);
    articles::page_article();
    ASSERT_EQ(run_screens.at_key.size(), c.tops.size());
    for (std::size_t k = 0; k < c.tops.size(); ++k) {
      const console::Screen& s = run_screens.at_key[k];
      const int top = c.tops[k];
      for (int row = 1; row <= 23; ++row) {
        const int line = top + row - 1;
        EXPECT_EQ(trimmed_row(s, row), line < c.lines ? "line " + std::to_string(line) : "")
            << "key " << k << ", row " << row;
      }
    }
    EXPECT_EQ(run_screens.bells(), c.bells);
  }
}

TEST_F(Pager, ColourCodesHoldForTheRestOfThePageOnly) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    if (i == 5)
      text += "|14yellow|20 red\r\n";
    else
      text += "line " + std::to_string(i) + "\r\n";
  }
  write_file("temp.002", text);
  run({keys::page_down, keys::escape});
  const console::Screen& first = screens.at_key[0];
  EXPECT_EQ(trimmed_row(first, 6), "yellow red");
  EXPECT_EQ(fg(first, 1, 5), 7);
  EXPECT_EQ(fg(first, 1, 6), 14);
  EXPECT_EQ(bg(first, 1, 6), 1);
  EXPECT_EQ(bg(first, 7, 6), 4);
  EXPECT_EQ(fg(first, 1, 7), 14);
  EXPECT_EQ(bg(first, 1, 7), 4);
  EXPECT_EQ(bg(first, 8, 7), 1);  // past the text the cleared page stays blue
  const console::Screen& second = screens.at_key[1];
  EXPECT_EQ(trimmed_row(second, 1), "line 23");
  EXPECT_EQ(fg(second, 1, 1), 7);
  EXPECT_EQ(bg(second, 1, 1), 1);
}

TEST_F(Pager, LinesOfSeventyEightAndMoreCharacters) {
  const std::string a78(78, 'a');
  // 78 characters and the line end are two pieces; 80 characters end in a piece that is
  // written over the start of the same row.
  write_file("temp.002", a78 + "\r\n" + std::string(78, 'c') + "bb\r\n" + numbered_article(30));
  run({keys::page_down, keys::escape});
  const console::Screen& s = screens.at_key[0];
  EXPECT_EQ(trimmed_row(s, 1), a78);
  EXPECT_EQ(trimmed_row(s, 2), "bb" + std::string(76, 'c'));
  EXPECT_EQ(trimmed_row(s, 3), "line 0");
  EXPECT_EQ(trimmed_row(s, 21), "line 18");
  EXPECT_EQ(trimmed_row(s, 22), "");
  EXPECT_EQ(trimmed_row(screens.at_key[1], 1), "line 19");
}

TEST_F(Pager, EscapeLeavesABlackScreenAndTheWholeWindow) {
  write_file("temp.002", numbered_article(30));
  // A window of 24 rows beforehand, so that the bottom of 25 found below can only come from the
  // pager.
  console::set_window(1, 1, 80, 24);
  run({keys::page_down, keys::escape});
  const console::Screen& s = console::screen();
  EXPECT_EQ(s.window.left, 1);
  EXPECT_EQ(s.window.top, 1);
  EXPECT_EQ(s.window.right, 80);
  EXPECT_EQ(s.window.bottom, 25);
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.background, 0);
  for (const console::Cell& cell : s.cells) {
    ASSERT_EQ(cell, (console::Cell{' ', console::make_attribute(7, 0)}));
  }
}

TEST_F(Pager, AMissingTempFileShowsAnEmptyPage) {
  // No temp.002 was written. The single bell is the Page Down of an empty article; F2 adds none
  // and does not end the viewer.
  run({keys::page_down, keys::f2, keys::escape});
  const console::Screen& s = screens.at_key[0];
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(trimmed_row(s, row), "") << row;
  EXPECT_EQ(text_at(s, 2, 24, 78), key_line);
  EXPECT_EQ(screens.bells(), 1);
}

TEST_F(Pager, ThePrintoutsBytes) {
  const std::string notice = services::header_notice;
  ASSERT_EQ(notice.size(), 61u);
  // Each printed line is its text, with LF written as CR LF, and then one more CR. The header is
  // two such lines, the notice and an empty one.
  const std::string head = notice + "\r\n\r\r\n\r";
  struct Case {
    const char* name;
    std::string article;
    std::string printed;  // after the header
  };
  // Article lines follow the header's pattern behind one space. The space and the last CR go with
  // each piece, not each line: 78 characters print as space, text, CR, and their line end as a
  // piece of its own, space, CR LF, CR.
  const Case cases[] = {
      {"codes stripped behind one space", "|14Title\r\nplain line\r\n",
       " Title\r\n\r plain line\r\n\r"},
      {"a bar takes the two characters after it", "bar | kept?\r\n", " bar ept?\r\n\r"},
      {"78 characters, then their line end alone", std::string(78, 'a') + "\r\n",
       " " + std::string(78, 'a') + "\r \r\n\r"},
      {"a last line without its line end", "one\r\nlast", " one\r\n\r last\r"},
      {"more than 350 lines all printed", numbered_article(400),
       [] {
         std::string all;
         for (int i = 0; i < 400; ++i) all += " line " + std::to_string(i) + "\r\n\r";
         return all;
       }()},
      {"an empty article: the notice and the form feed", "", ""},
  };
  print_to_file();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Printouts are appended, so without this the bytes of the case before would stand in front.
    std::remove(printer_path().c_str());
    write_file("temp.002", c.article);
    testing_support::ScreenLog run_screens;
    console::install_backend(&run_screens);
    for (std::uint16_t key : {keys::f2, keys::escape}) run_screens.press(key);
    articles::page_article();
    EXPECT_EQ(read_file(printer_path()), head + c.printed + "\f");
    // The page is drawn again as it was, with no message.
    ASSERT_EQ(run_screens.at_key.size(), 2u);
    EXPECT_EQ(run_screens.at_key[0].cells, run_screens.at_key[1].cells);
  }
}

TEST_F(Pager, PrintoutsPileUpInThePrinterFile) {
  write_file("temp.002", "x\r\n");
  print_to_file();
  run({keys::f2, keys::page_down, keys::f2, keys::escape});
  const std::string one = std::string(services::header_notice) + "\r\n\r\r\n\r x\r\n\r\f";
  EXPECT_EQ(read_file(printer_path()), one + one);
}

TEST_F(Pager, APrinterThatCannotBeOpenedIsSkipped) {
  write_file("temp.002", numbered_article(30));
  // The parent folder does not exist, so opening the printer cannot create the file either.
  const std::string nowhere = (dir.path() / "no such folder" / "printer").string();
  setenv("KESTRIAD_PRINTER", nowhere.c_str(), 1);
  run({keys::f2, keys::page_down, keys::escape});
  ASSERT_EQ(screens.at_key.size(), 3u);
  EXPECT_EQ(trimmed_row(screens.at_key[2], 1), "line 23");
  EXPECT_EQ(screens.bells(), 0);
}

TEST(PagerStore, PiecesOfSeventyEightUpToTheBound) {
  ScratchDirectory dir;
  write_file("short.txt", std::string(78, 'q') + "\nrest");
  const auto short_lines = articles::load_article_lines("short.txt");
  // The 78 characters fill a piece, which leaves the LF to a second one; "rest" has no line end
  // and none is added.
  ASSERT_EQ(short_lines.size(), 3u);
  EXPECT_EQ(std::string(short_lines[0].data()), std::string(78, 'q'));
  EXPECT_EQ(std::string(short_lines[1].data()), "\n");
  EXPECT_EQ(std::string(short_lines[2].data()), "rest");

  write_file("long.txt", numbered_article(static_cast<int>(articles::max_article_lines) + 5));
  const auto long_lines = articles::load_article_lines("long.txt");
  ASSERT_EQ(long_lines.size(), articles::max_article_lines);
  // Numbering from 0 makes this the 32767th line, which is the bound; the five after it are
  // dropped without an error.
  EXPECT_EQ(std::string(long_lines.back().data()), "line 32766\n");
  EXPECT_TRUE(articles::load_article_lines("missing.txt").empty());
}

}  // namespace
