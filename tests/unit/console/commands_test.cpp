// The built-in command interpreter: loading and unloading the ANSI driver, typing a DOS
// text file through the standard-output path, and every other line refused.
#include "console/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/ansi/ansi_driver.h"
#include "console/console.h"
#include "support/headless.h"

namespace {

using testing_support::fg_at;
using testing_support::row_trimmed;
using testing_support::ScratchDirectory;
using testing_support::write_file;

class Commands : public testing_support::HeadlessTest {
 protected:
  // Tests write and type files by bare name and then look in dir.path() for strays, so they count
  // on this folder being the current one while they run.
  ScratchDirectory dir;
};

TEST_F(Commands, AnsiLoadsAndAnsiSlashUUnloadsTheDriver) {
  struct Step {
    const char* line;
    bool loaded_after;
  };
  // The steps share one driver state and run in order: a second load keeps it loaded, a second
  // unload keeps it unloaded. Letter case and blanks or tabs around the words make no difference.
  for (const Step& step : std::vector<Step>{{"ansi", true},
                                            {"ansi /u", false},
                                            {"ANSI", true},
                                            {"ansi", true},
                                            {"  AnSi \t/U  ", false},
                                            {"\tansi  ", true},
                                            {"ansi /U", false},
                                            {"ansi /u", false}}) {
    console::run_command(step.line);
    EXPECT_EQ(console::ansi_driver_loaded(), step.loaded_after) << step.line;
  }
  // Loading and unloading print nothing, so after all the steps the cursor is still at the top
  // left.
  EXPECT_EQ(row_trimmed(1), "");
  EXPECT_EQ(console::cursor_column(), 1);
  EXPECT_EQ(console::cursor_row(), 1);
}

TEST_F(Commands, TypeWritesTheFileAsATextStreamUpToControlZ) {
  write_file("temp.002", std::string("one\r\ntwo\nthree\r\n\x1a"
                                     "SAUCE00 hidden record\r\n"));
  // Starting at column 5 shows that typing goes on from the cursor: "one" stands behind four
  // blanks. The next lines start at column 1 whether the file has CR LF or a bare line feed.
  console::move_cursor(5, 3);
  console::run_command("type temp.002");
  EXPECT_EQ(row_trimmed(3), "    one");
  EXPECT_EQ(row_trimmed(4), "two");
  EXPECT_EQ(row_trimmed(5), "three");
  EXPECT_EQ(row_trimmed(6), "");
  EXPECT_EQ(console::cursor_column(), 1);
  EXPECT_EQ(console::cursor_row(), 6);
}

TEST_F(Commands, TypedEscapesAreRenderedOnlyWhileTheDriverIsLoaded) {
  write_file("art.ans", "\x1b[1;33mHi\x1b[0m!");
  console::run_command("ansi");
  console::run_command("TYPE  art.ans ");
  EXPECT_EQ(row_trimmed(1), "Hi!");
  // Bold 33 is brown, 6, plus 8 for brightness, so 14; the 0 sequence brings back 7 before the
  // exclamation mark.
  EXPECT_EQ(fg_at(1, 1), 14);
  EXPECT_EQ(fg_at(3, 1), 7);
  console::run_command("ansi /u");
  console::move_cursor(1, 2);
  console::run_command("type art.ans");
  // With the driver gone the same bytes take a cell each, the escape character included, and
  // change no colour.
  EXPECT_EQ(row_trimmed(2), "\x1b[1;33mHi\x1b[0m!");
  EXPECT_EQ(fg_at(3, 2), 7);
}

// A typed file that ends inside a sequence, even an unclosed quote, leaves the driver
// reading text again: the next file shows whole, in the colours the first one set.
TEST_F(Commands, TypeEndsASequenceTheFileLeftOpen) {
  // The four files stop after the opening bracket, after a parameter's semicolon, inside a quoted
  // string and right after the escape byte.
  const std::string ends_open[] = {"\x1b[31mred\x1b[", "\x1b[31mred\x1b[2;",
                                   "\x1b[31mred\x1b[\"dir", "\x1b[31mred\x1b"};
  for (const std::string& first : ends_open) {
    SCOPED_TRACE(first);
    console::reset_console();
    write_file("first.ans", first);
    write_file("second.txt", "shown\r\n");
    console::run_command("ansi");
    console::run_command("type first.ans");
    console::run_command("type second.txt");
    // The first file has no line feed, so the second goes on in the same row: "red" fills columns
    // 1 to 3 and "shown" starts at column 4, still in ANSI red, which is colour 4 here.
    EXPECT_EQ(row_trimmed(1), "redshown");
    EXPECT_EQ(fg_at(4, 1), 4);
    EXPECT_EQ(console::cursor_row(), 2);
  }
}

TEST_F(Commands, AMissingFileSaysFileNotFoundAndTheCallerGoesOn) {
  write_file("there.txt", "here");
  console::run_command("type missing.txt");
  console::run_command("type there.txt");
  // The message ends its own line, which is why the next file's text starts on row 2.
  EXPECT_EQ(row_trimmed(1), "File not found");
  EXPECT_EQ(row_trimmed(2), "here");
}

TEST_F(Commands, AnyOtherLineIsABadCommandAndRunsNothing) {
  // Near misses stand beside foreign commands: a wrong switch, a "type" with no name, and words
  // that merely begin like a known command.
  for (const char* line : {"dir", "del *.*", "echo hi > made.txt", "touch made.txt", "ansi /x",
                           "ansi.com", "type", "types temp.002", "cmd /c type temp.002"}) {
    // A cleared screen puts the message on row 1 in each pass.
    console::reset_screen();
    console::run_command(line);
    EXPECT_EQ(row_trimmed(1), "Bad command or file name") << line;
    EXPECT_EQ(console::cursor_column(), 1) << line;
    EXPECT_EQ(console::cursor_row(), 2) << line;
    EXPECT_FALSE(console::ansi_driver_loaded()) << line;
  }
  // Two of the lines would have left a made.txt in this folder if a shell had run them.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Commands, ATypedNameIsOnlyEverAFileName) {
  // Separators, substitutions and backquotes stay part of the name that is looked up, so each line
  // gives one message and no touch runs.
  console::run_command("type x; touch made.txt");
  console::run_command("type $(touch made.txt)");
  console::run_command("type `touch made.txt`");
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(row_trimmed(row), "File not found") << row;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Commands, ABlankLineRunsNothingAndSaysNothing) {
  console::run_command("   ");
  console::run_command("");
  EXPECT_EQ(row_trimmed(1), "");
  EXPECT_EQ(console::cursor_row(), 1);
}

}  // namespace
