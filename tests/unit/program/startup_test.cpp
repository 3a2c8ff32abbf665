// Whole runs of the program in-process: options, the help screen, start-up order, the
// normal end and the fatal data-file ends.
#include "program/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "console/ansi/ansi_driver.h"
#include "console/input/keys.h"
#include "features/articles/sections.h"
#include "program/menu_loop.h"
#include "program/reset.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"
#include "support/headless.h"

namespace {

namespace keys = console::keys;
using testing_support::fg_at;
using testing_support::row_trimmed;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// A sound data file: the checksum line holds the signed byte sum of the rest, less one.
std::string data_file(const std::string& content) {
  // The cast makes bytes from 0x80 upwards count as negative whether or not plain char is signed.
  // For "A\n" the sum is 65 + 10 = 75, so the file begins with 74; empty content gives -1, the
  // file the intro tests write.
  std::int32_t sum = 0;
  for (char c : content) sum += static_cast<signed char>(c);
  return std::to_string(sum - 1) + "\n" + content;
}

const std::string sections =
    "@!QUILLFEN\nThanks for calling\n@END\n"
    "@!ROVEN_SETUP\nFirst article\n}\n@END\n";

// KESTRIAD is cleared on both sides of each test, so neither the caller's environment nor a value
// set by an earlier test can switch on debug mode or change the flags.
class Startup : public testing_support::HeadlessTest {
 protected:
  Startup() {
    program::reset_program_state();
    unsetenv("KESTRIAD");
  }
  ~Startup() override {
    unsetenv("KESTRIAD");
    program::reset_program_state();
  }

  // Runs the program with these arguments; returns its exit status.
  int run(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "kestriad");
    // argv ends with a null pointer that argc does not count, hence the size() - 1 below: for one
    // argument the vector holds three entries and argc is 2.
    arguments.push_back(nullptr);
    // The program ends by throwing ProgramExit, so the status comes out through the catch; other
    // exceptions pass on to the test.
    try {
      program::program_main(static_cast<int>(arguments.size()) - 1,
                            const_cast<char**>(arguments.data()));
    } catch (const console::ProgramExit& end) {
      return end.status;
    }
  }

  ScratchDirectory dir;
};

TEST_F(Startup, HelpScreenShowsFourTextsInTheirColoursAndEndsTheRun) {
  // No data file at all: nothing after the help screen may look for one.
  EXPECT_EQ(run({"whatever", "/?", "/S"}), 0);
  EXPECT_EQ(row_trimmed(1), "Valid Command-Line parameters for Kestriad");
  EXPECT_EQ(row_trimmed(2), "");
  EXPECT_EQ(row_trimmed(3), "/?         -  Show this help screen.");
  EXPECT_EQ(row_trimmed(4), "/Q         -  Quiet mode - turn off all sound.");
  EXPECT_EQ(row_trimmed(5), "/S         -  Don't unload the ansi driver on exit.");
  EXPECT_EQ(fg_at(1, 1), 11);
  // Every switch line has two colours: 13 at its start and 14 in the description.
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(fg_at(1, row), 13);
    EXPECT_EQ(fg_at(16, row), 14);
  }
  EXPECT_EQ(services::unload_driver, 1);  // the /S behind /? is never looked at
  EXPECT_FALSE(std::filesystem::exists("temp.002"));
}

TEST_F(Startup, LowerCaseHelpSwitchWorksToo) {
  EXPECT_EQ(run({"/?"}), 0);
}

TEST_F(Startup, SwitchesAreWholeArgumentsInEitherCase) {
  struct Case {
    std::vector<const char*> arguments;
    int unload_driver;
    int sound_on;
  };
  // "/?/S" is neither the help switch nor /S, since an argument has to match as a whole; "-S" and
  // a bare "S" lack the slash. All of these leave both flags at 1.
  const Case cases[] = {
      {{}, 1, 1},       {{"/s"}, 0, 1}, {{"/S"}, 0, 1},
      {{"/?/S"}, 1, 1}, {{"/q"}, 1, 0}, {{"-S", "S"}, 1, 1},
  };
  // Debug mode leaves out the intro and the closing, so two keys are enough for a complete run.
  setenv("KESTRIAD", "DEBUG", 1);
  write_file("KESTRIAD.DAT", data_file(sections));
  for (const Case& c : cases) {
    program::reset_program_state();
    write_file("temp.002", "left over");
    // A name before "::" is looked up among namespaces and types, so keys::left is the key code,
    // while keys.press uses the fixture's own key script.
    keys.press(keys::left);   // the Exit menu
    keys.press(keys::enter);  // and out
    EXPECT_EQ(run(c.arguments), 0);
    EXPECT_EQ(services::unload_driver, c.unload_driver) << c.arguments.size();
    EXPECT_EQ(services::sound_on, c.sound_on) << c.arguments.size();
    EXPECT_FALSE(std::filesystem::exists("temp.002"));
  }
}

// Unlike the command line, where /s and /S both work, the variable is searched for the upper-case
// words at any position. So "xxDEBUGGED" turns debug mode on, while "DEBUG /q /s" leaves both
// switches alone.
TEST_F(Startup, EnvironmentSubstringsAreMatchedWithExactCaseAnywhere) {
  struct Case {
    const char* value;
    int debug_mode;
    int unload_driver;
    int sound_on;
  };
  const Case cases[] = {
      {"", 0, 1, 1},     {"debug", 0, 1, 1},       {"xxDEBUGGED", 1, 1, 1},
      {"/Q/S", 0, 0, 0}, {"DEBUG /q /s", 1, 1, 1}, {"/SDEBUG/Q", 1, 0, 0},
  };
  write_file("KESTRIAD.DAT", data_file(sections));
  for (const Case& c : cases) {
    program::reset_program_state();
    setenv("KESTRIAD", c.value, 1);
    // A normal run takes four keys: one to end the intro, Left and Enter for the Exit menu, and
    // one at the closing prompt. A debug run takes just the middle two.
    if (c.debug_mode == 0) keys.press(keys::for_character('x'));  // ends the intro
    keys.press(keys::left);
    keys.press(keys::enter);
    if (c.debug_mode == 0) keys.press(keys::for_character('x'));  // the closing prompt
    EXPECT_EQ(run({}), 0) << c.value;
    EXPECT_EQ(services::debug_mode, c.debug_mode) << c.value;
    EXPECT_EQ(services::unload_driver, c.unload_driver) << c.value;
    EXPECT_EQ(services::sound_on, c.sound_on) << c.value;
    // An empty script confirms the path taken: a closing wrongly left out would leave its key
    // behind.
    EXPECT_EQ(keys.keys_left(), 0u) << c.value;
  }
}

TEST_F(Startup, AFullRunShowsIntroMenusAndClosingAndLeavesTheDriverAsAsked) {
  write_file("KESTRIAD.DAT", data_file(sections));
  for (bool keep_driver : {false, true}) {
    program::reset_program_state();
    keys.press(keys::for_character('x'));
    keys.press(keys::left);
    keys.press(keys::enter);
    keys.press(keys::for_character('x'));
    EXPECT_EQ(run(keep_driver ? std::vector<const char*>{"/S"} : std::vector<const char*>{}), 0);
    EXPECT_EQ(console::ansi_driver_loaded(), keep_driver);
    // The closing line stays on row 2, all blue.
    EXPECT_EQ(row_trimmed(2).size(), 74u);
    EXPECT_EQ(fg_at(1, 2), 1);
    EXPECT_EQ(fg_at(74, 2), 1);
    EXPECT_FALSE(std::filesystem::exists("temp.002"));
  }
}

TEST_F(Startup, DataFileFaultsEndTheRunWithTheirStatusAndMessage) {
  struct Case {
    const char* environment;
    const char* file;  // nullptr: no data file
    int status;
    std::string message;
  };
  // In the second case 12345 cannot be right, because 12 bytes of at most 127 each add up to no
  // more than 1524. An empty message means that only the status is checked.
  const Case cases[] = {
      {"", nullptr, 1, ""},
      {"", "12345\nnot the sum\n", 255, "The KESTRIAD.DAT you have has become corrupted!"},
      {"DEBUG", nullptr, 1, "Error loading KESTRIAD.DAT"},
      // Debug mode skips the check, so a damaged file is only read.
  };
  for (const Case& c : cases) {
    program::reset_program_state();
    // A file written by an earlier case would otherwise still be there for the case that needs
    // none.
    std::filesystem::remove("KESTRIAD.DAT");
    if (c.file) write_file("KESTRIAD.DAT", c.file);
    setenv("KESTRIAD", c.environment, 1);
    EXPECT_EQ(run({}), c.status) << c.environment;
    bool found = c.message.empty();
    // The message may stand on any of the 25 rows, but it must be the whole text of its row.
    for (int row = 1; row <= 25; ++row) found = found || row_trimmed(row) == c.message;
    EXPECT_TRUE(found) << c.message;
  }
}

TEST_F(Startup, DebugModeDoesNotNoticeADamagedFile) {
  setenv("KESTRIAD", "DEBUG", 1);
  // The 70 bytes of sections can add up to 8890 at most, so 12345 is certainly a wrong checksum.
  // Status 0 thus shows that the check was skipped.
  write_file("KESTRIAD.DAT", "12345\n" + sections);
  keys.press(keys::left);
  keys.press(keys::enter);
  EXPECT_EQ(run({}), 0);
}

}  // namespace
