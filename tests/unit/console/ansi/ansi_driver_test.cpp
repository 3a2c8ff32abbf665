// The ANSI driver on the standard-output path: byte strings against the cells and the
// cursor they leave, sequences split across writes, and the driver unloaded.
#include "console/ansi/ansi_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/input/keys.h"
#include "support/headless.h"

namespace {

using testing_support::bg_at;
using testing_support::fg_at;
using testing_support::row_trimmed;

// Columns and rows count from 1. Colours are the screen's own numbers, not the ANSI ones: red is 4
// here though its sequence is 31, blue is 1 though its sequence is 34, and bright adds 8 to the
// foreground.
struct CellSeen {
  int column, row;
  char glyph;
  int foreground, background;
};

// name becomes part of the test's name, so it must be unique and hold nothing but letters, digits
// and underscores. cells lists the cells worth checking; a change elsewhere on the screen goes
// unseen.
struct DriverCase {
  const char* name;
  std::string input;
  std::vector<CellSeen> cells;
  // With wrap on, a glyph in column 80 leaves the cursor in column 1 of the next row; with wrap
  // off it stays in column 80.
  int column, row;  // the cursor afterwards
};

// Builds inputs that overrun the driver's limits: repeat("1;", 40) + "31m" makes 41 parameters, of
// which the last, the red, is dropped. A count of zero gives an empty string.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Each case counts on a blank screen, 7 on 0, with the cursor at 1,1. In Moves, 10,10 goes up 3 to
// row 7, right 2 to column 12, down 1 to row 8 and left 4 to column 8, so M lands at 8,8. A column
// past the edge is clamped to 80, but a row past the bottom cancels the whole move, column
// included. A quoted string is given up after 256 bytes, so the Q after 256 x's prints; 254 x's
// and a Q make 255 bytes, which the closing quote and p still end as one sequence.
const std::vector<DriverCase> driver_cases = {
    {"CursorPosition", "\x1b[5;10HX", {{10, 5, 'X', 7, 0}}, 11, 5},
    {"CursorPositionWithF", "\x1b[3;4fY", {{4, 3, 'Y', 7, 0}}, 5, 3},
    {"CursorPositionDefaultsHome", "\x1b[9;9H\x1b[HZ", {{1, 1, 'Z', 7, 0}}, 2, 1},
    {"CursorPositionZeroMeansOne", "\x1b[9;9H\x1b[0;0HZ", {{1, 1, 'Z', 7, 0}}, 2, 1},
    {"CursorPositionMissingRow", "\x1b[;7HZ", {{7, 1, 'Z', 7, 0}}, 8, 1},
    {"CursorPositionRowOffScreenIgnored", "\x1b[3;3H\x1b[26;5HQ", {{3, 3, 'Q', 7, 0}}, 4, 3},
    {"CursorPositionColumnClamped", "\x1b[4;200HQ", {{80, 4, 'Q', 7, 0}}, 1, 5},
    {"HugeValuesSaturate", "\x1b[3;99999999999999999999HQ", {{80, 3, 'Q', 7, 0}}, 1, 4},
    {"HugeRowIgnored", "\x1b[99999999999999999999;1HQ", {{1, 1, 'Q', 7, 0}}, 2, 1},
    {"Moves", "\x1b[10;10H\x1b[3A\x1b[2C\x1b[B\x1b[4DM", {{8, 8, 'M', 7, 0}}, 9, 8},
    {"MoveZeroCountsAsOne", "\x1b[5;5H\x1b[0AX", {{5, 4, 'X', 7, 0}}, 6, 4},
    {"MovesStopAtTopLeft", "\x1b[2;2H\x1b[99A\x1b[99DE", {{1, 1, 'E', 7, 0}}, 2, 1},
    {"MovesStopAtBottomRight", "\x1b[99B\x1b[99C", {{1, 1, ' ', 7, 0}}, 80, 25},
    {"SaveRestore", "\x1b[4;6H\x1b[s\x1b[20;30H\x1b[uR", {{6, 4, 'R', 7, 0}}, 7, 4},
    {"SaveHasOneSlot", "\x1b[2;2H\x1b[s\x1b[3;3H\x1b[s\x1b[9;9H\x1b[uR", {{3, 3, 'R', 7, 0}}, 4, 3},
    {"RestoreWithoutSaveGoesHome", "\x1b[9;9H\x1b[uR", {{1, 1, 'R', 7, 0}}, 2, 1},
    {"EraseDisplayInCurrentColours",
     "abc\x1b[5;5Hx\x1b[44m\x1b[J",
     {{1, 1, ' ', 7, 1}, {5, 5, ' ', 7, 1}, {80, 25, ' ', 7, 1}},
     1,
     1},
    {"EraseDisplayAnyParameterClearsAll", "\x1b[5;5Hx\x1b[0J", {{5, 5, ' ', 7, 0}}, 1, 1},
    {"EraseDisplayTwo", "abc\x1b[1J", {{1, 1, ' ', 7, 0}}, 1, 1},
    {"EraseLineFromCursor",
     "abcdef\r\nnext\x1b[1;3H\x1b[41m\x1b[K",
     {{2, 1, 'b', 7, 0},
      {3, 1, ' ', 7, 4},
      {6, 1, ' ', 7, 4},
      {80, 1, ' ', 7, 4},
      {1, 2, 'n', 7, 0}},
     3,
     1},
    {"EraseLineAnyParameter", "abc\x1b[1;2H\x1b[2K", {{1, 1, 'a', 7, 0}, {2, 1, ' ', 7, 0}}, 2, 1},
    {"ForegroundsInAnsiOrder",
     "\x1b[30ma\x1b[31mb\x1b[32mc\x1b[33md\x1b[34me\x1b[35mf\x1b[36mg\x1b[37mh",
     {{1, 1, 'a', 0, 0},
      {2, 1, 'b', 4, 0},
      {3, 1, 'c', 2, 0},
      {4, 1, 'd', 6, 0},
      {5, 1, 'e', 1, 0},
      {6, 1, 'f', 5, 0},
      {7, 1, 'g', 3, 0},
      {8, 1, 'h', 7, 0}},
     9,
     1},
    {"BackgroundsInAnsiOrder",
     "\x1b[40ma\x1b[41mb\x1b[42mc\x1b[43md\x1b[44me\x1b[45mf\x1b[46mg\x1b[47mh",
     {{1, 1, 'a', 7, 0},
      {2, 1, 'b', 7, 4},
      {3, 1, 'c', 7, 2},
      {4, 1, 'd', 7, 6},
      {5, 1, 'e', 7, 1},
      {6, 1, 'f', 7, 5},
      {7, 1, 'g', 7, 3},
      {8, 1, 'h', 7, 7}},
     9,
     1},
    {"BrightKeptAcrossColours",
     "\x1b[1m\x1b[35mP\x1b[1;32mG",
     {{1, 1, 'P', 13, 0}, {2, 1, 'G', 10, 0}},
     3,
     1},
    {"ResetAndEmptyMeanZero",
     "\x1b[1;31;44m\x1b[0mN\x1b[1;33;42m\x1b[mE",
     {{1, 1, 'N', 7, 0}, {2, 1, 'E', 7, 0}},
     3,
     1},
    {"ReverseIsBlackOnLightGrey", "\x1b[32;41m\x1b[7mV", {{1, 1, 'V', 0, 7}}, 2, 1},
    {"ReverseKeepsBright", "\x1b[1;7mV", {{1, 1, 'V', 8, 7}}, 2, 1},
    {"ConcealedIsForegroundOfBackground", "\x1b[1;33;44m\x1b[8mH", {{1, 1, 'H', 1, 1}}, 2, 1},
    {"BlinkIgnored", "\x1b[36;42m\x1b[5mK", {{1, 1, 'K', 3, 2}}, 2, 1},
    {"UnknownRenditionsIgnored", "\x1b[31;4;22;99;39mU", {{1, 1, 'U', 4, 0}}, 2, 1},
    {"ExtraParametersDropped", "\x1b[" + repeat("1;", 40) + "31mX", {{1, 1, 'X', 15, 0}}, 2, 1},
    {"WrapOffOverwritesLastCell",
     "\x1b[=7l\x1b[1;79Habc",
     {{79, 1, 'a', 7, 0}, {80, 1, 'c', 7, 0}, {1, 2, ' ', 7, 0}},
     80,
     1},
    {"WrapOffWithQuestionMark",
     "\x1b[?7l\x1b[1;80Hxy",
     {{80, 1, 'y', 7, 0}, {1, 2, ' ', 7, 0}},
     80,
     1},
    {"WrapOffLineEndsStillWork",
     "\x1b[=7l\x1b[1;80Hab\r\nc",
     {{80, 1, 'b', 7, 0}, {1, 2, 'c', 7, 0}},
     2,
     2},
    {"WrapOnAgain", "\x1b[=7l\x1b[?7h\x1b[1;79Habc", {{80, 1, 'b', 7, 0}, {1, 2, 'c', 7, 0}}, 2, 2},
    {"OtherModesChangeNothing",
     "abc\x1b[=3h\x1b[=1l\x1b[=hX",
     {{1, 1, 'a', 7, 0}, {4, 1, 'X', 7, 0}},
     5,
     1},
    {"WrapAtLastColumnScrollsAtBottom",
     "first\x1b[25;80HZ",
     {{1, 1, ' ', 7, 0}, {80, 24, 'Z', 7, 0}, {80, 25, ' ', 7, 0}},
     1,
     25},
    {"UnknownFinalByteShown", "\x1b[5X\x1b[12;3z", {{1, 1, 'X', 7, 0}, {2, 1, 'z', 7, 0}}, 3, 1},
    {"EscapeWithoutBracketShowsTheByte", "\x1bQ", {{1, 1, 'Q', 7, 0}, {2, 1, ' ', 7, 0}}, 2, 1},
    {"EscapeRestartsABrokenSequence", "\x1b[3\x1b[32mG", {{1, 1, 'G', 2, 0}}, 2, 1},
    {"LineFeedEndsABrokenSequence", "\x1b[3\nL", {{1, 2, 'L', 7, 0}}, 2, 2},
    {"KeyReassignmentNumbers", "\x1b[65;81pQ", {{1, 1, 'Q', 7, 0}, {2, 1, ' ', 7, 0}}, 2, 1},
    {"KeyReassignmentQuotedStrings",
     "\x1b[0;68;\"dir /w; m H\";13pQ",
     {{1, 1, 'Q', 7, 0}, {2, 1, ' ', 7, 0}},
     2,
     1},
    {"KeyReassignmentStringsOnly",
     "\x1b[\"A\";\"m;[J\"pQ",
     {{1, 1, 'Q', 7, 0}, {2, 1, ' ', 7, 0}},
     2,
     1},
    {"QuotedStringEndsAtEscape", "\x1b[0;\"ab\x1b[31mR", {{1, 1, 'R', 4, 0}}, 2, 1},
    {"QuotedStringEndsAfter256Bytes",
     "\x1b[\"" + repeat("x", 256) + "Q",
     {{1, 1, 'Q', 7, 0}, {2, 1, ' ', 7, 0}},
     2,
     1},
    {"QuotedStringHolds255Bytes",
     "\x1b[\"" + repeat("x", 254) + "Q\"pT",
     {{1, 1, 'T', 7, 0}, {2, 1, ' ', 7, 0}},
     2,
     1},
    {"StatusReportNotAnswered", "\x1b[5;5H\x1b[6nT", {{5, 5, 'T', 7, 0}, {6, 5, ' ', 7, 0}}, 6, 5},
};

// The headless fixture supplies the console and the parameter interface supplies the row of the
// table, so each row runs as a test of its own.
class AnsiDriverCase : public testing_support::HeadlessTest,
                       public ::testing::WithParamInterface<DriverCase> {};

TEST_P(AnsiDriverCase, LeavesCellsAndCursor) {
  const DriverCase& c = GetParam();
  console::load_ansi_driver();
  // The whole input goes in one write; sequences cut between writes have their own test below.
  console::write_stdout(c.input);
  for (const CellSeen& cell : c.cells) {
    SCOPED_TRACE(testing::Message() << "cell " << cell.column << "," << cell.row);
    // Plain char may be signed, so without the cast a glyph above 0x7F would compare as a negative
    // number.
    EXPECT_EQ(console::screen().at(cell.column, cell.row).glyph,
              static_cast<std::uint8_t>(cell.glyph));
    EXPECT_EQ(fg_at(cell.column, cell.row), cell.foreground);
    EXPECT_EQ(bg_at(cell.column, cell.row), cell.background);
  }
  // For a case such as MovesStopAtBottomRight, which prints nothing, the cursor is the real
  // result.
  EXPECT_EQ(console::cursor_column(), c.column);
  EXPECT_EQ(console::cursor_row(), c.row);
}

INSTANTIATE_TEST_SUITE_P(Sequences, AnsiDriverCase, ::testing::ValuesIn(driver_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// These tests load the driver themselves, because some need it absent, reloaded or dropped by a
// reset.
class AnsiDriver : public testing_support::HeadlessTest {};

// Index 0 holds row 1. A blank row trims to an empty string, so a vector of screen_rows empty
// strings stands for a blank screen.
std::vector<std::string> all_rows() {
  std::vector<std::string> rows;
  for (int row = 1; row <= console::screen_rows; ++row) rows.push_back(row_trimmed(row));
  return rows;
}

// The sequences name the two keys pressed further down: 97 is 'a', and 0;59 is F1. Had either been
// reassigned, the reads would return the replacement text instead of the key.
TEST_F(AnsiDriver, KeyReassignmentChangesNothingAndTextAfterItPrints) {
  console::load_ansi_driver();
  console::write_stdout("\x1b[97;\"echo pwned\";13p\x1b[0;59;\"del *.*\";13pafter");
  std::vector<std::string> expected(console::screen_rows);
  expected[0] = "after";
  EXPECT_EQ(all_rows(), expected);
  // Checked before any key is pressed, so a key queued by the write itself would show up here.
  EXPECT_EQ(keys.keys_left(), 0u);
  keys.press(console::keys::for_character('a'));
  keys.press(console::keys::f1);
  // The two keys are read through different calls, so both ways of reading the keyboard are
  // covered; the count of zero afterwards shows that no extra keys followed them.
  EXPECT_EQ(console::read_char(), 'a');
  EXPECT_EQ(console::bios_read_key(), console::keys::f1);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// A terminal that answers a status report sends the reply as if it had been typed, and a program
// would then read it as keys.
TEST_F(AnsiDriver, StatusReportPutsNothingInTheKeyboard) {
  console::load_ansi_driver();
  console::write_stdout("\x1b[12;40H\x1b[6n\x1b[5n\x1b[6n");
  EXPECT_EQ(keys.keys_left(), 0u);
  // With no scripted key left, asking for one throws; a queued reply would have made this call
  // return instead.
  EXPECT_THROW(console::key_waiting(), console::ScriptEnded);
  EXPECT_EQ(all_rows(), std::vector<std::string>(console::screen_rows));
  EXPECT_EQ(console::cursor_column(), 40);
  EXPECT_EQ(console::cursor_row(), 12);
}

// Joined, the pieces read ESC[10;20H, ESC[31;44m, S, ESC["a;b";13p and Z. The cuts fall after the
// escape, inside a number, between parameters and inside a quoted string, so the parser must keep
// its state in each of those places. S lands at column 20, row 10, as 4 on 1, and Z follows it at
// 21.
TEST_F(AnsiDriver, SequencesSplitAcrossWritesAreJoined) {
  console::load_ansi_driver();
  for (std::string_view piece : {"\x1b", "[", "1", "0;2", "0", "H", "\x1b[", "3", "1;4", "4m", "S",
                                 "\x1b[\"a;", "b\"", ";13", "pZ"}) {
    console::write_stdout(piece);
  }
  EXPECT_EQ(console::screen().at(20, 10).glyph, 'S');
  EXPECT_EQ(fg_at(20, 10), 4);
  EXPECT_EQ(bg_at(20, 10), 1);
  EXPECT_EQ(console::screen().at(21, 10).glyph, 'Z');
  EXPECT_EQ(console::cursor_column(), 22);
}

// Escape, [, 3, 1 and m take five cells, which puts A in column 6 and the cursor in column 7,
// still in colour 7.
TEST_F(AnsiDriver, UnloadedEscapeIsShownAsItsGlyph) {
  console::write_stdout("\x1b[31mA");
  EXPECT_EQ(row_trimmed(1), "\x1b[31mA");
  EXPECT_EQ(fg_at(6, 1), 7);
  EXPECT_EQ(console::cursor_column(), 7);
}

TEST_F(AnsiDriver, KeepsItsColoursApartFromTheProgramsColours) {
  console::load_ansi_driver();
  // What the program last set (a key read leaves 9 on 0) does not colour a file.
  console::set_text_colour(9);
  console::set_back_colour(0);
  // The a comes out 7 on 0 despite the 9 set above; the b is 33 made bright, 6 + 8 = 14, on 1.
  console::write_stdout("a\x1b[1;33;44mb");
  EXPECT_EQ(fg_at(1, 1), 7);
  EXPECT_EQ(bg_at(1, 1), 0);
  EXPECT_EQ(fg_at(2, 1), 14);
  EXPECT_EQ(bg_at(2, 1), 1);
  // A file that ends without resetting its colours leaves the program's alone...
  console::print_text("p");
  // The cursor is shared even though the colours are not: p follows b in column 3.
  EXPECT_EQ(fg_at(3, 1), 9);
  EXPECT_EQ(bg_at(3, 1), 0);
  console::clear_screen();
  EXPECT_EQ(bg_at(80, 25), 0);
  // ...and the driver goes on in its own, until it is unloaded.
  console::set_text_colour(2);
  // The erase wipes the c, fills the screen with the driver's 14 on 1 rather than the program's 2,
  // and sends the cursor home.
  console::write_stdout("c\x1b[2J");
  EXPECT_EQ(fg_at(1, 1), 14);
  EXPECT_EQ(bg_at(1, 1), 1);
  EXPECT_EQ(bg_at(80, 25), 1);
  // Reloading brings back 7 on 0. The cursor is still at 1,1 from the erase, so the d lands there.
  console::unload_ansi_driver();
  console::load_ansi_driver();
  console::write_stdout("d");
  EXPECT_EQ(fg_at(1, 1), 7);
  EXPECT_EQ(bg_at(1, 1), 0);
}

TEST_F(AnsiDriver, UnloadingForgetsAHalfReadSequenceAndTheModes) {
  console::load_ansi_driver();
  // Leaves four things behind: wrap off, the cursor at 3,3, that position saved, and a sequence
  // cut off after its number.
  console::write_stdout("\x1b[=7l\x1b[3;3H\x1b[s\x1b[12");
  console::unload_ansi_driver();
  console::load_ansi_driver();
  console::write_stdout("X\x1b[1;80Hab\x1b[uR");
  // Unloading does not move the cursor, so X prints at 3,3.
  EXPECT_EQ(console::screen().at(3, 3).glyph, 'X');
  EXPECT_EQ(console::screen().at(80, 1).glyph, 'a');
  // The b wraps to row 2 because wrap is on again; with it still off, b would have overwritten the
  // a in column 80.
  EXPECT_EQ(console::screen().at(1, 2).glyph, 'b');
  // With the saved position forgotten, the restore goes home; had it been kept, R would have
  // replaced the X at 3,3.
  EXPECT_EQ(console::screen().at(1, 1).glyph, 'R');
}

// After a reset (start-up, each test) a sequence is no command until "ansi" runs again:
// its bytes show as they are, in the program's colours.
TEST_F(AnsiDriver, ResetConsoleUnloadsTheDriver) {
  console::load_ansi_driver();
  // Leaves the driver in bright red, so that a colour outliving the reset would show in the checks
  // below.
  console::write_stdout("\x1b[1;31m");
  console::reset_console();
  console::write_stdout("\x1b[2JA");
  EXPECT_EQ(row_trimmed(1), "\x1b[2JA");
  // Escape, [, 2, J and A fill columns 1 to 5.
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(fg_at(col, 1), 7) << col;
    EXPECT_EQ(bg_at(col, 1), 0) << col;
  }
}

}  // namespace
