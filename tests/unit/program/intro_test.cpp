// The intro's colour passes and the key rule between them, and the closing sequence.
#include "program/intro.h"

#include <gtest/gtest.h>

#include "console/ansi/ansi_driver.h"
#include "console/commands.h"
#include "console/input/keys.h"
#include "program/reset.h"
#include "services/run_flags.h"
#include "services/stars.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
using testing_support::fg;
using testing_support::text_at;

// A pass draws 71 characters with a pause of 8 ms after each, so it lasts 568 ms; the cases below
// count their times in these units.
constexpr std::uint64_t pass_ms = 71 * 8;
// The five trailing spaces pad the text to 71 characters, the width of a pass, so it fills columns
// 3 to 73. The substr arithmetic below relies on that length.
const std::string distribute_line =
    "Please distribute this program!  Call and support our advertisers!     ";

class Screens : public testing_support::HeadlessTest {
 protected:
  Screens() {
    console::install_backend(&log);
    program::reset_program_state();
  }
  ~Screens() override { program::reset_program_state(); }
  testing_support::ScratchDirectory scratch;
  testing_support::ScreenLog log;
};

// A key that arrives during a pass waits until that pass is complete, so the clock must stop on a
// whole multiple of pass_ms. Each case gets its own ScreenLog, which starts the clock and the key
// script afresh.
TEST_F(Screens, TheIntroCyclesColoursOneToFifteenAndTakesTheKeyOnlyBetweenPasses) {
  testing_support::write_file("KESTRIAD.DAT", "-1\n");  // sound: nothing after line 1
  struct Case {
    std::uint64_t key_at_ms;
    int passes;
  };
  // A key at 100 ms falls inside pass 1 and ends the intro after it. One at 2 * 568 + 5 = 1141 ms
  // has just missed the second gap, so pass 3 is played out. A key already there at 0 ms allows no
  // pass at all.
  const Case cases[] = {
      {0, 0}, {100, 1}, {2 * pass_ms + 5, 3}, {14 * pass_ms + 1, 15}, {15 * pass_ms + 1, 16}};
  std::string welcome, latest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    testing_support::ScreenLog run;
    console::install_backend(&run);
    console::reset_screen();
    run.press_after(c.key_at_ms, keys::for_character('k'));
    program::show_intro();
    EXPECT_EQ(run.now_ms(), c.passes * pass_ms);
    EXPECT_EQ(run.keys_left(), 0u);
    EXPECT_TRUE(console::ansi_driver_loaded());
    EXPECT_NE(services::star_table[0].column, 0);
    // "\n\r\n\r" on the standard output: two rows down from the last cell written.
    EXPECT_EQ(console::cursor_column(), 1);
    // Row 10 is painted last, and two rows further down is 12. With no pass nothing has moved the
    // cursor from row 1, which gives 3.
    EXPECT_EQ(console::cursor_row(), c.passes == 0 ? 3 : 12);
    if (c.passes == 0) {
      for (int row : {7, 8, 10}) EXPECT_EQ(testing_support::row_trimmed(row), "");
      continue;
    }
    // Colour 0 is left out of the cycle: pass 15 gives 14 % 15 + 1 = 15, and pass 16 gives 15 % 15
    // + 1 = 1 again.
    const int colour = (c.passes - 1) % 15 + 1;
    for (int row : {7, 8, 10}) {
      EXPECT_EQ(testing_support::cell_text(1, row, 2), "  ");
      EXPECT_NE(testing_support::cell_text(3, row, 1), " ");
      EXPECT_EQ(testing_support::cell_text(74, row, 7), std::string(7, ' '));
      for (int col = 3; col <= 73; ++col)
        ASSERT_EQ(testing_support::fg_at(col, row), colour) << col;
    }
    EXPECT_EQ(testing_support::cell_text(3, 10, 71), distribute_line);
    // Later passes repaint the same text in the same places.
    if (welcome.empty()) {
      welcome = testing_support::cell_text(3, 7, 71);
      latest = testing_support::cell_text(3, 8, 71);
    }
    EXPECT_EQ(testing_support::cell_text(3, 7, 71), welcome);
    EXPECT_EQ(testing_support::cell_text(3, 8, 71), latest);
  }
  EXPECT_NE(welcome.find("Kestriad"), std::string::npos);
  EXPECT_NE(welcome.find("1.0"), std::string::npos);
  EXPECT_NE(latest.find(" BBS"), std::string::npos);
  EXPECT_NE(latest.find("555-"), std::string::npos);
}

TEST_F(Screens, TheIntroLinesGrowInStepFromOppositeSides) {
  testing_support::write_file("KESTRIAD.DAT", "-1\n");
  log.keep_pauses = true;
  // At 0 ms the key would suppress the animation; at 1 ms it lets exactly one pass run, hence 71
  // pauses.
  log.press_after(1, keys::enter);
  program::show_intro();
  ASSERT_EQ(log.at_pause.size(), 71u);
  for (int drawn : {1, 10, 70}) {
    SCOPED_TRACE(drawn);
    // Each pause follows the drawing of a character, so index drawn - 1 holds the screen with that
    // many characters in place.
    const console::Screen& s = log.at_pause[static_cast<std::size_t>(drawn - 1)];
    EXPECT_EQ(s.cursor_shape, console::CursorShape::normal);
    for (int row : {7, 8}) {
      // show_intro has returned by now, so cell_text reads the finished screen, against which the
      // partial frame is compared.
      EXPECT_EQ(text_at(s, 3, row, drawn), testing_support::cell_text(3, row, drawn));
      EXPECT_EQ(fg(s, 2 + drawn, row), 1);
      EXPECT_EQ(text_at(s, 3 + drawn, row, 71 - drawn), std::string(71 - drawn, ' '));
    }
    // Row 10 grows leftwards from column 73, each character already in its final place. With 10
    // drawn, columns 64 to 73 hold "sers!" and the five padding spaces.
    EXPECT_EQ(text_at(s, 74 - drawn, 10, drawn), distribute_line.substr(71 - drawn));
    EXPECT_EQ(text_at(s, 3, 10, 71 - drawn), std::string(71 - drawn, ' '));
  }
}

TEST_F(Screens, AMissingDataFileEndsTheIntroBeforeAnyAnimation) {
  // This key would end the intro at its first look at the keyboard, so finding it still queued
  // shows that the keyboard was never read.
  log.press(keys::enter);
  try {
    program::show_intro();
    ADD_FAILURE() << "the intro went on";
  } catch (const console::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(log.now_ms(), 0u);
  EXPECT_EQ(log.keys_left(), 1u);
  EXPECT_TRUE(console::ansi_driver_loaded());  // loaded before the check, and left so
  // The star table is filled after the data check, so a failed check leaves it as the reset did.
  EXPECT_EQ(services::star_table[0].column, 0);
}

TEST_F(Screens, TheClosingTypesTheAdvertisementPromptsAndPaintsTheRightsLineBlue) {
  const std::string advertisement =
      "0\n@!QUILLFEN\n\x1b[1;31mQuillfen Link BBS\x1b[0m\nCall 440-555-0199\n@END\n";
  struct Case {
    const char* name;
    std::string data;
    std::uint8_t unload_driver;
    std::vector<std::string> shown;  // the rows typed above the prompt
  };
  const Case cases[] = {
      {"unloading", advertisement, 1, {"Quillfen Link BBS", "Call 440-555-0199"}},
      {"keeping the driver", advertisement, 0, {"Quillfen Link BBS", "Call 440-555-0199"}},
      {"no such section", "0\n@!TH\nTarnwick\n@END\n", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::write_file("KESTRIAD.DAT", c.data);
    testing_support::ScreenLog run;
    console::install_backend(&run);
    console::reset_screen();
    console::run_command("ansi");  // as the intro left it
    services::unload_driver = c.unload_driver;
    run.keep_pauses = true;
    run.press(keys::space);
    program::show_closing();
    EXPECT_EQ(console::ansi_driver_loaded(), c.unload_driver == 0);

    const console::Screen& prompt = run.at_key.at(0);
    // The prompt follows directly under the typed text: row 3 after two lines, row 1 when the
    // section is not found and nothing is typed.
    const int prompt_row = static_cast<int>(c.shown.size()) + 1;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(text_at(prompt, 1, static_cast<int>(i) + 1, static_cast<int>(c.shown[i].size())),
                c.shown[i]);
    }
    if (!c.shown.empty()) {
      // In the escape sequence 31 is red, colour 4 on this screen, and the 1 for bold adds 8.
      EXPECT_EQ(fg(prompt, 1, 1), 12);  // the driver rendered its colour
    }
    EXPECT_EQ(text_at(prompt, 34, prompt_row, 11), "Press a key");

    // Four closing frames of the prompt, then one pause per character of the line.
    ASSERT_EQ(run.at_pause.size(), 4u + 74u);
    EXPECT_EQ(run.now_ms(), 600u + 74u * 8u);
    for (int painted : {1, 37, 73}) {
      // The first four entries belong to the prompt, so index 4 + painted - 1 is the frame after
      // that many characters. At 73 the neighbour checked is column 74, the last of the line,
      // still in colour 7.
      const console::Screen& s = run.at_pause[static_cast<std::size_t>(4 + painted - 1)];
      EXPECT_EQ(fg(s, painted, 2), 1) << painted;
      EXPECT_EQ(fg(s, painted + 1, 2), 7) << painted;
    }
    // The advertisement or the prompt stood on this row, so a blank here means the screen was
    // cleared before the rights line.
    EXPECT_EQ(testing_support::row_trimmed(1), "");
    const std::string line = testing_support::cell_text(1, 2, 74);
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    EXPECT_NE(line.find("Kestriad"), std::string::npos);
    EXPECT_EQ(testing_support::cell_text(75, 2, 6), std::string(6, ' '));
    for (int col = 1; col <= 74; ++col) ASSERT_EQ(testing_support::fg_at(col, 2), 1) << col;
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(testing_support::row_trimmed(row), "") << row;
  }
}

}  // namespace
