// Pipe colour codes on screen and stripped for the printer.
#include "services/colour_codes.h"

#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

using testing_support::bg_at;
using testing_support::fg_at;
using testing_support::row_trimmed;

class ColourCodes : public testing_support::HeadlessTest {};

struct ShownCase {
  const char* text;
  const char* shown;
  int last_fg;  // colours of the last character shown
  int last_bg;
};

TEST_F(ColourCodes, ShowsTextAndHidesCodes) {
  const ShownCase cases[] = {
      {"a|12word", "aword", 12, 0},
      {"a|00xyz", "axyz", 7, 0},     // 00: hidden, no colour change
      {"a|25xyz", "axyz", 7, 0},     // 25: hidden, no colour change
      {"ab|5cd", "ab5cd", 7, 0},     // no code: only the bar goes
      {"|5cd", "cd", 7, 0},          // at the start the counter still hides the 5
      {"ab|", "ab", 7, 0},           // a bar at the end disappears
      {"ab|1", "ab", 7, 0},          // and so does a 1 after it
      {"a||14b", "ab", 14, 0},       // the first bar goes, the code acts
      {"|11Title", "Title", 11, 0},  // a leading code: first three characters hidden
      {"a|09b|16c", "abc", 9, 0},    // 16: background 0
      {"a|19b", "ab", 7, 3},         // 19: background 3
      {"a|20b|23c", "abc", 7, 7},    // 20..23: backgrounds 4..7
      {"a|15b", "ab", 15, 0},
      {"a|1xyz", "ayz", 7, 0},   // a bad second digit changes nothing, still hidden
      {"a|12|03b", "ab", 3, 0},  // a bar inside a running counter starts its own code
  };
  for (const ShownCase& c : cases) {
    console::reset_screen();
    services::show_colour_text(c.text);
    const std::string shown = row_trimmed(1);
    EXPECT_EQ(shown, c.shown) << c.text;
    const int last = static_cast<int>(shown.size());
    EXPECT_EQ(fg_at(last, 1), c.last_fg) << c.text;
    EXPECT_EQ(bg_at(last, 1), c.last_bg) << c.text;
  }
}

TEST_F(ColourCodes, CodesInsideInsertedValuesActAndColoursStayAfterTheCall) {
  services::show_colour_text("%s\r", "x|13pink");
  EXPECT_EQ(row_trimmed(1), "xpink");
  EXPECT_EQ(fg_at(2, 1), 13);
  console::print_text("!");
  EXPECT_EQ(fg_at(1, 1), 13);
}

TEST_F(ColourCodes, AtMost511CharactersAreShown) {
  services::show_colour_text("%s", std::string(600, 'x'));
  int shown = 0;
  for (const auto& cell : console::screen().cells) shown += cell.glyph == 'x';
  EXPECT_EQ(shown, 511);
}

TEST(StripColourCodes, RemovesEachBarWithTheTwoCharactersAfterIt) {
  struct Case {
    const char* source;
    const char* stripped;
  };
  const Case cases[] = {
      {"", " "},
      {"plain line\n", " plain line\n"},
      {"|12Red |5ab|00", " Red b"},
      {"a||14b", " ab"},
      {"|", " "},
  };
  for (const Case& c : cases) {
    char destination[80];
    services::strip_colour_codes(c.source, destination, sizeof destination);
    EXPECT_STREQ(destination, c.stripped) << c.source;
  }
}

TEST(StripColourCodes, NeverWritesPastTheDestination) {
  char destination[8];
  services::strip_colour_codes(std::string(78, 'y'), destination, sizeof destination);
  EXPECT_STREQ(destination, " yyyyyy");
}

}  // namespace
