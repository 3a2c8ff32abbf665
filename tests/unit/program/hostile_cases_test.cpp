// What a hostile or unlucky folder does to the program, one row each with the smallest
// fixture that shows it: planted links at the files it writes, data files that are no
// files, a scratch file that cannot be replaced, control bytes inside record text and
// paged lines, rows wider than the screen, and signals during long work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/input/keys.h"
#include "features/articles/data_file.h"
#include "features/articles/pager.h"
#include "features/articles/sections.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "features/search/search_options.h"
#include "program/reset.h"
#include "program/startup.h"
#include "services/run_flags.h"
#include "support/headless.h"
#include "support/records.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
namespace keys = console::keys;
using search_fixtures::Fields;
using testing_support::read_file;
using testing_support::text_at;
using testing_support::trimmed_row;
using testing_support::write_file;

// A sound data file: the checksum line holds the signed byte sum of the rest, less one.
std::string data_file(const std::string& content) {
  // The sum covers only the content and not the line in front of it, so the line can be worked out
  // first and then prepended.
  return std::to_string(articles::checksum_for(articles::content_sum(content))) + "\n" + content;
}

// Planted as the content of a link's target. If the program writes through the link, this text
// changes and the comparison fails.
const std::string notes = "the user's own notes\n";

// One fixture object, and so one log, serves every row of a table. Whatever a row changes in the
// program or in the log must therefore be undone by start_case or by the test itself.
class Hostile : public testing_support::HeadlessTest {
 protected:
  Hostile() { console::install_backend(&log); }
  ~Hostile() override { program::reset_program_state(); }

  // A fresh folder holding a sound data file, and the program as before start-up.
  void start_case() {
    // The reset goes first, so that the names and options set below are what the action finds. A
    // row's own settings come later still, in its prepare step.
    program::reset_program_state();
    search::fill_software_names();
    search::search_options = {0, 2, 3, 2, 2, 0, 2, 2};
    // With the old screens gone, index 0 in a check is the first screen of the present row.
    log.at_key.clear();
    // A hook left by an earlier row would otherwise run during this one, as with the row that
    // appends records to bbs.dat.
    log.on_signal_check = nullptr;
    // Section A holds one line, which the extraction rows expect in temp.002 as "chosen" with CR
    // and LF. Rows that need another KESTRIAD.DAT remove or overwrite this one.
    write_file("KESTRIAD.DAT", data_file("@!A\nchosen\n@END\n"));
  }

  // The exit status the action ended the run with, or -1 when it returned.
  static int status_of(const std::function<void()>& action) {
    // Running out of keys counts the same as returning: ScriptEnded is swallowed and control falls
    // through to -1. Other exceptions pass on and fail the test.
    try {
      action();
    } catch (const console::ProgramExit& end) {
      return end.status;
    } catch (const console::ScriptEnded&) {
    }
    return -1;
  }

  testing_support::ScreenLog log;
};

// A row runs as prepare, action, check. The first and last get the log, one to queue keys or set a
// hook, the other to look at the screens taken at each key.
struct Case {
  const char* name;
  std::function<void(testing_support::ScreenLog&)> prepare;  // the folder and the keys
  std::function<void()> action;
  int status;  // how the action ends: -1 when it returns
  std::function<void(const testing_support::ScreenLog&)> check;
};

// The link's target is a relative name, which resolves in the folder that holds the link, so notes
// and the link must stand side by side.
void plant_symlink(const char* at) {
  write_file("notes", notes);
  fs::create_symlink("notes", at);
}

// A hard link is not a symlink but a second name for the same file, so notes then has a link count
// of 2.
void plant_hard_link(const char* at) {
  write_file("notes", notes);
  fs::create_hard_link("notes", at);
}

// The link is replaced by a file of the program's own; what it pointed to is unchanged.
void expect_link_replaced(const char* at) {
  EXPECT_EQ(read_file("notes"), notes);
  // is_regular_file follows links and would be true for a symlink to notes as well, so the link
  // itself is asked about separately.
  EXPECT_FALSE(fs::is_symlink(at));
  EXPECT_TRUE(fs::is_regular_file(at));
  // This is the check that catches a hard link left in place: the count falls from 2 to 1 only
  // when the other name stops sharing the file. For a symlink it is 1 throughout.
  EXPECT_EQ(fs::hard_link_count("notes"), 1u);
}

// No new file begun beside a target stays behind.
void expect_nothing_half_written() {
  // The iterator leaves out the entries "." and "..", so a leading dot here belongs to a real
  // file. No row plants such a name itself.
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// The browser shows the results of the match before it, so the order is fixed. The rows that use
// this end the browser with escape.
void search_and_browse() {
  search::run_match();
  search::browse_results();
}

// Without an argument the record has the default fields, whose name is the "Some BBS" that the
// report row looks for.
void one_record(Fields f = {}) {
  search_fixtures::write_bbs({f});
}

// Eleven bytes in all: 3 for "Two", 2 for CR and LF, 5 for "Lines" and 1 for the form feed. The
// expected rows below count on that length.
const std::string two_line_name = "Two\r\nLines\x0c";

const Case cases[] = {
    {"a symlink at temp.002 is replaced, not followed", [](auto&) { plant_symlink("temp.002"); },
     [] { program::end_if_fatal(articles::extract_section("A").status); }, -1,
     [](auto&) {
       expect_link_replaced("temp.002");
       EXPECT_EQ(read_file("temp.002"), "chosen\r\n");
     }},
    {"a hard link at temp.002 is replaced, not written through",
     [](auto&) { plant_hard_link("temp.002"); },
     [] { program::end_if_fatal(articles::extract_section("A").status); }, -1,
     [](auto&) {
       expect_link_replaced("temp.002");
       EXPECT_EQ(read_file("temp.002"), "chosen\r\n");
     }},
    {"a symlink at results.txt is replaced, not followed",
     [](auto&) {
       plant_symlink("results.txt");
       one_record();
       // With 2 here the report goes to results.txt, which this row needs because the planted link
       // stands at that name.
       search::search_options.report_to = 2;
     },
     [] { search::write_report(); }, -1,
     [](auto&) {
       expect_link_replaced("results.txt");
       EXPECT_NE(read_file("results.txt").find("  1. Some BBS"), std::string::npos);
     }},
    {"a hard link at debug.dat is replaced, not written through",
     [](auto&) {
       plant_hard_link("debug.dat");
       one_record();
     },
     [] { search::run_match(); }, -1,
     [](auto&) {
       expect_link_replaced("debug.dat");
       // rfind with position 0 can match only at the very start, so this asks whether the file
       // begins with that line.
       EXPECT_EQ(read_file("debug.dat").rfind("Going in:\r\n", 0), 0u);
     }},
    {"a directory named temp.002 outlives the end of the run",
     [](auto&) {
       fs::create_directory("temp.002");
       // With a file inside, the folder could go only by a recursive delete, and the check would
       // notice the loss of the file.
       write_file("temp.002/inside", notes);
       services::debug_mode = 1;
     },
     [] { program::end_program(); }, 0,
     [](auto&) { EXPECT_EQ(read_file("temp.002/inside"), notes); }},
    {"a symlink named temp.002 goes at the end, its target stays",
     [](auto&) {
       plant_symlink("temp.002");
       services::debug_mode = 1;
     },
     [] { program::end_program(); }, 0,
     [](auto&) {
       // symlink_status looks at the link itself. A plain exists would follow it to notes, which
       // is still there, and would report the name as present.
       EXPECT_FALSE(fs::exists(fs::symlink_status("temp.002")));
       EXPECT_EQ(read_file("notes"), notes);
     }},
    {"a directory at temp.002 shows no section and no stale text",
     [](auto& screens) {
       fs::create_directory("temp.002");
       screens.press(keys::escape);
     },
     [] { program::end_if_fatal(articles::page_section("A")); }, -1,
     [](const auto& screens) {
       // An assertion and not an expectation, because the next line reads element 0.
       ASSERT_EQ(screens.at_key.size(), 1u);
       EXPECT_EQ(trimmed_row(screens.at_key[0], 1), "");
     }},
    {"a bbs.dat that grows during the scan is read to the size it had at its start",
     [](auto& screens) {
       search_fixtures::write_bbs(search_fixtures::numbered(3));
       // The counter lives in the closure and so carries over from one signal check to the next.
       // Each of the first ten checks appends one record, "Added 0" to "Added 9", behind the 3
       // that were there at the start.
       screens.on_signal_check = [appended = 0]() mutable {
         // Ten records more while the scan runs; read to its end, there would be 13.
         if (appended == 10) return;
         const std::string record =
             search_fixtures::file_bytes({Fields{.name = "Added " + std::to_string(appended++)}});
         // Opened for appending and closed again each time, so the record is in the file, not in a
         // buffer, before the scan goes on.
         std::FILE* file = std::fopen(search::record_file, "ab");
         std::fwrite(record.data(), 1, record.size(), file);
         std::fclose(file);
       };
     },
     [] { search::run_match(); }, -1, [](auto&) { EXPECT_EQ(search::result_count, 3); }},
    {"a FIFO as bbs.dat reads as an empty file", [](auto&) { mkfifo("bbs.dat", 0600); },
     [] { search::run_match(); }, -1, [](auto&) { EXPECT_EQ(search::result_count, 0); }},
    {"a directory as bbs.dat reads as an empty file",
     [](auto&) { fs::create_directory("bbs.dat"); }, [] { search::run_match(); }, -1,
     [](auto&) { EXPECT_EQ(search::result_count, 0); }},
    {"/dev/zero as bbs.dat reads as an empty file",
     [](auto&) { fs::create_symlink("/dev/zero", "bbs.dat"); }, [] { search::run_match(); }, -1,
     [](auto&) { EXPECT_EQ(search::result_count, 0); }},
    {"a FIFO as KESTRIAD.DAT is a missing data file",
     [](auto&) {
       // start_case has already written a sound file under this name, and mkfifo does not replace
       // an existing one.
       fs::remove("KESTRIAD.DAT");
       mkfifo("KESTRIAD.DAT", 0600);
     },
     [] { program::end_if_fatal(articles::load_article_index()); }, 1,
     [](auto&) { EXPECT_EQ(testing_support::row_trimmed(1), "Error loading KESTRIAD.DAT"); }},
    {"/dev/zero as KESTRIAD.DAT is a missing data file",
     [](auto&) {
       // The sound file from start_case has to go first, since create_symlink throws when the name
       // is taken.
       fs::remove("KESTRIAD.DAT");
       fs::create_symlink("/dev/zero", "KESTRIAD.DAT");
     },
     [] { program::end_if_fatal(articles::verify_data_file()); }, 1, [](auto&) {}},
    {"CR, LF and a form feed in a name show as pictures in the list row",
     [](auto& screens) {
       one_record({.name = two_line_name});
       screens.press(keys::escape);
     },
     search_and_browse, -1,
     [](const auto& screens) {
       const console::Screen& s = screens.at_key.at(0);
       // The 20 cells are 5 for the number, 11 for the name and 4 blanks. Each control byte fills
       // one cell as a glyph, and the empty row below shows that the line feed moved nothing.
       EXPECT_EQ(text_at(s, 1, 5, 20), "  1. " + two_line_name + "    ");
       EXPECT_EQ(trimmed_row(s, 6), "");
     }},
    {"CR, LF and a form feed in a name are spaces in results.txt",
     [](auto&) {
       one_record({.name = two_line_name});
       search::search_options.report_to = 2;
     },
     [] { search::write_report(); }, -1,
     [](auto&) {
       const std::string report = read_file("results.txt");
       // Each of the three control bytes becomes one space, so the name keeps its 11 characters
       // and 11 more spaces fill its column to 22. The number after it stays in line.
       EXPECT_NE(report.find("\r\n  1. Two  Lines " + std::string(11, ' ') + "  555-0100 216"),
                 std::string::npos);
       EXPECT_EQ(report.find('\f'), std::string::npos);
     }},
    {"CR and LF in a comment leave the card's frame whole",
     [](auto& screens) {
       one_record({.comment = "left\r\n\r\nright"});
       screens.press(keys::enter);
       screens.press(keys::space);
       screens.press(keys::escape);
     },
     search_and_browse, -1,
     [](const auto& screens) {
       // Screen 0 is the list that waits for enter, and screen 1 is the card that waits for space.
       // The escape then leaves the list.
       const console::Screen& card = screens.at_key.at(1);
       // Thirteen cells: 4 for "left", 4 for the two CR and LF pairs and 5 for "right", all on row
       // 14.
       EXPECT_EQ(text_at(card, 3, 14, 13), "left\r\n\r\nright");
       // The frame's sides are the vertical line of code page 437 at columns 1 and 79. A line feed
       // acted on in row 14 would disturb these rows or the corner in row 15.
       for (int row = 10; row <= 14; ++row) {
         EXPECT_EQ(text_at(card, 1, row, 1), "\xb3") << row;
         EXPECT_EQ(text_at(card, 79, row, 1), "\xb3") << row;
       }
       EXPECT_EQ(text_at(card, 1, 15, 2), "\xc0\xc4");
     }},
    {"a row wider than the screen is cut at column 80 and the next stays on its line",
     [](auto& screens) {
       search_fixtures::write_bbs({{.name = std::string(40, 'L')}, {.name = "Next"}});
       screens.press(keys::down);
       screens.press(keys::escape);
     },
     search_and_browse, -1,
     [](const auto& screens) {
       // The number takes 5 columns and the name 40, so only 35 of the 80 are left for the rest,
       // which is longer than that.
       const std::string whole =
           "  1. " + std::string(40, 'L') + "  555-0100 216 Renegade           [-----] N 28800";
       ASSERT_EQ(screens.at_key.size(), 2u);
       // Both screens are checked, the first drawing and the one after the down key, because the
       // cut must also hold when the highlight moves.
       for (const console::Screen& s : screens.at_key) {
         EXPECT_EQ(text_at(s, 1, 5, 80), whole.substr(0, 80));
         EXPECT_EQ(text_at(s, 1, 6, 10), "  2. Next ");
         EXPECT_EQ(trimmed_row(s, 7), "");
       }
     }},
    {"a NUL in a paged line still ends its row",
     [](auto& screens) {
       // The length is given because a string built from the bare literal would stop at the NUL.
       // It is 3 + 1 + 6 + 2 for the first line and 3 + 2 for the second, 17 in all.
       write_file("temp.002", std::string("one\0hidden\r\ntwo\r\n", 17));
       screens.press(keys::escape);
     },
     [] { articles::page_article(); }, -1,
     [](const auto& screens) {
       const console::Screen& s = screens.at_key.at(0);
       // The NUL hides the rest of its own line only: "hidden" does not appear, and "two" still
       // starts on the next row.
       EXPECT_EQ(trimmed_row(s, 1), "one");
       EXPECT_EQ(trimmed_row(s, 2), "two");
     }},
};

TEST_F(Hostile, EachCase) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew on each pass and before start_case, which already writes into it. It goes at the
    // end of the pass, so no row sees another's files.
    testing_support::ScratchDirectory folder;
    start_case();
    c.prepare(log);
    EXPECT_EQ(status_of(c.action), c.status);
    c.check(log);
    expect_nothing_half_written();
  }
}

// Long work over outside data asks after signals as it goes: at least as often as named
// here, so that a signal is acted on long before the work ends.
struct LongWork {
  // The bound is a minimum that the work must reach, not an exact count. The second test also uses
  // it to place a signal inside the work.
  const char* name;
  std::function<void()> prepare;
  std::function<void()> action;
  int least_checks;
};

constexpr int many_records = 2000;
// Each line is 61 bytes with its line feed, and the loop stops at the first length of a million or
// more: 16394 lines, 1000034 bytes.
const std::string megabyte_of_lines = [] {
  std::string text;
  while (text.size() < 1'000'000) text += std::string(60, 'x') + "\n";
  return text;
}();

// The divisions round down, which keeps each bound on the low side: 1953 for type, 16393 for the
// pager, 244 for each 4096-byte walk and 7 for the body copy. For the match, 3 * 2000 - 1 is 5999
// checks over its three stages.
const LongWork long_work[] = {
    {"the record scan, the sort keys and the sort",
     [] { search_fixtures::write_bbs(search_fixtures::numbered(many_records)); },
     [] { search::run_match(); }, 3 * many_records - 1},
    {"the report's record scan",
     [] {
       search_fixtures::write_bbs(search_fixtures::numbered(many_records));
       search::search_options.report_to = 2;
     },
     [] { search::write_report(); }, many_records},
    {"type, every 512 bytes", [] { write_file("big.txt", megabyte_of_lines); },
     [] { console::run_command("type big.txt"); }, 1'000'000 / 512},
    {"the pager's load, every line", [] { write_file("big.txt", megabyte_of_lines); },
     [] { articles::load_article_lines("big.txt"); }, 1'000'000 / 61},
    {"the extraction, every 4096 bytes",
     [] { write_file("KESTRIAD.DAT", data_file(megabyte_of_lines + "@!A\nchosen\n@END\n")); },
     [] { program::end_if_fatal(articles::extract_section("A").status); }, 1'000'000 / 4096},
    {"the copy of a section's body, every block read",
     [] { write_file("KESTRIAD.DAT", data_file("@!A\n" + megabyte_of_lines)); },
     [] { program::end_if_fatal(articles::extract_section("A").status); },
     1'000'000 / (128 * 1024)},
    {"the checksum, every 4096 bytes",
     [] { write_file("KESTRIAD.DAT", data_file(megabyte_of_lines)); },
     [] { program::end_if_fatal(articles::verify_data_file()); }, 1'000'000 / 4096},
};

TEST_F(Hostile, LongWorkAsksAfterSignalsAsItGoes) {
  for (const LongWork& w : long_work) {
    SCOPED_TRACE(w.name);
    testing_support::ScratchDirectory folder;
    start_case();
    w.prepare();
    // The log's count runs on from row to row, so only the difference belongs to this work. It is
    // taken after prepare, just before the action.
    const int before = log.signal_checks();
    // With no signal pending the checks must not end the work, so each action has to return.
    EXPECT_EQ(status_of(w.action), -1);
    EXPECT_GE(log.signal_checks() - before, w.least_checks);
  }
}

TEST_F(Hostile, ASignalDuringLongWorkEndsTheRunThere) {
  for (const LongWork& w : long_work) {
    SCOPED_TRACE(w.name);
    testing_support::ScratchDirectory folder;
    start_case();
    w.prepare();
    // The signal lands halfway through the work.
    const int at = log.signal_checks() + w.least_checks / 2;
    // The comparison is "at or after", so the signal stays pending from the halfway check on. For
    // the match this is 2999 checks in, for the body copy 3.
    log.on_signal_check = [&] {
      if (log.signal_checks() >= at) log.pending_signal = SIGTERM;
    };
    // 128 plus the signal number is the shell's usual status for a program ended by a signal, here
    // 143 for SIGTERM.
    EXPECT_EQ(status_of(w.action), 128 + SIGTERM);
    // At most one more check may follow the one at which the signal landed, so the work stops
    // there and does not run to its end.
    EXPECT_LE(log.signal_checks(), at + 1);
    // The hook refers to a local of this pass and must not outlive it. The pending signal is
    // cleared too, as start_case does not do that and the next row would end at its first check.
    log.on_signal_check = nullptr;
    log.pending_signal = 0;
    // A file being written when the run ended is not put in place.
    EXPECT_FALSE(fs::exists("results.txt"));
    // The folder was new for this row, so a file of this name could come only from the interrupted
    // run.
    EXPECT_FALSE(fs::exists("debug.dat"));
    expect_nothing_half_written();
  }
}

}  // namespace
