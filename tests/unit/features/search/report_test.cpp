// The report writer's bytes, to results.txt and to the printer.
#include "features/search/report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/reset.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"
#include "services/reset.h"
#include "support/headless.h"
#include "support/records.h"

namespace {

using search_fixtures::Fields;
using testing_support::read_file;

// Four lines, each ending in CR LF, one of them blank. The tests compare whole files with this
// text, so a changed space in the frame fails them.
const std::string head =
    "Kestriad (c) 1996 Corvid Lane Software - all rights reserved.\r\n"
    "\r\n"
    "                            CUSTOM BBS LISTING:\r\n"
    "###  BBS Name              BBS Number AC  Software           Flags   P Baud\r\n";
const std::string flags_key =
    "Flags Key:  A-Adult E-I.Net Email I-Full I.Net G-Doom Games P-Pay(Y,N,Donation)\r\n";

class Report : public ::testing::Test {
 protected:
  // The resets come before the two fill calls, which put back the notice and the software names a
  // report prints. These options let the sample boards through and send the report to results.txt;
  // a test that wants something else changes one field afterwards.
  Report() {
    services::reset_services();
    search::reset_search();
    services::fill_header_notice();
    search::fill_software_names();
    search::search_options = {0, 2, 3, 2, 2, 2, 2, 2};
    unsetenv("KESTRIAD_PRINTER");
  }
  ~Report() override { unsetenv("KESTRIAD_PRINTER"); }
  // Built before the constructor body runs and destroyed after the destructor body. Each test
  // starts without a bbs.dat, which the frame-only tests depend on.
  testing_support::ScratchDirectory scratch;
};

TEST_F(Report, RowsInFileOrderNumberedFromOne) {
  struct Case {
    const char* what;
    std::vector<Fields> records;
    std::string rows;
  };
  // The expected rows also pin the code tables: area_code 2 prints 440, software 12 prints Wildcat
  // and max_baud 4 prints 28800. A name differing only in case counts as a duplicate, and left-out
  // records use up no number, so Alpha BBS, fourth in the file, is row 2. Speed 0 leaves nothing
  // after the pay letter.
  const Case cases[] = {
      {"no match", {{.name = "Hidden", .software = -1}}, ""},
      {"one match",
       {{.name = "Zed's Place",
         .area_code = 2,
         .phone = "555-0142",
         .software = 12,
         .inet_email = 1,
         .max_baud = 4}},
       "  1. Zed's Place             555-0142 440 Wildcat            [-E---] N 28800\r\n"},
      {"several, unsorted, duplicates and 255 left out",
       {{.name = "Zed's Place", .phone = "555-0142", .max_baud = 2},
        {.name = "ZED'S PLACE"},
        {.name = "Skipped", .software = -1},
        {.name = "Alpha BBS",
         .area_code = 0,
         .phone = "555-0101",
         .software = 3,
         .pay = 1,
         .max_baud = 1,
         .doom_games = 1}},
       "  1. Zed's Place             555-0142 216 Renegade           [-----] N 9600\r\n"
       "  2. Alpha BBS               555-0101 330 Searchlight        [----G] Y 2400\r\n"},
      {"unknown speed still ends its line",
       {{.name = "Slowpoke", .max_baud = 0}, {.name = "Quick", .max_baud = 3}},
       "  1. Slowpoke                555-0100 216 Renegade           [-----] N\r\n"
       "  2. Quick                   555-0100 216 Renegade           [-----] N 14400\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search_fixtures::write_bbs(c.records);
    search::write_report();
    EXPECT_EQ(read_file(search::report_file), head + c.rows + flags_key);
  }
}

// The match runs first with no adult preference and finds 2. The option is then changed, so a
// report built from the old list would still name Family, and one that stored its own matches
// would change result_count.
TEST_F(Report, ReadsTheOptionsAndLeavesTheResultListAlone) {
  search_fixtures::write_bbs({{.name = "Adult One", .adult = 1}, {.name = "Family", .adult = 0}});
  search::run_match();
  search::search_options.adult = 1;
  search::write_report();
  const std::string report = read_file(search::report_file);
  EXPECT_NE(report.find("  1. Adult One"), std::string::npos);
  EXPECT_EQ(report.find("Family"), std::string::npos);
  EXPECT_EQ(search::result_count, 2);
}

// Names count from 000 and rows from 1, so Board 299 is row 300. The newline total is 4 for the
// head, 300 rows and 1 for the key.
TEST_F(Report, NumbersEveryMatchOfALargeFile) {
  search_fixtures::write_bbs(search_fixtures::numbered(300));
  search::write_report();
  const std::string report = read_file(search::report_file);
  EXPECT_NE(report.find("\r\n300. Board 299 "), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - flags_key.size()), flags_key);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4 + 300 + 1);
}

TEST_F(Report, MissingRecordFileGivesTheFrameOnly) {
  search::write_report();
  EXPECT_EQ(read_file(search::report_file), head + flags_key);
}

// Two calls in a row must leave two complete copies, each closed by its own form feed, and no
// results.txt.
TEST_F(Report, PrinterGetsAFormFeedAndEachReportIsAppended) {
  setenv("KESTRIAD_PRINTER", "printout.prn", 1);
  search::search_options.report_to = 1;
  search_fixtures::write_bbs({{.name = "Solo", .max_baud = 6}});
  search::write_report();
  search::write_report();
  const std::string one =
      head + "  1. Solo                    555-0100 216 Renegade           [-----] N ISDN\r\n" +
      flags_key + "\f";
  EXPECT_EQ(read_file("printout.prn"), one + one);
  EXPECT_FALSE(std::filesystem::exists(search::report_file));
}

// A directory in the file's place, then a printer path whose folder does not exist: both calls
// must return quietly, and the missing folder must not be created.
TEST_F(Report, OutputThatCannotBeOpenedIsSkipped) {
  search_fixtures::write_bbs({{.name = "Solo"}});
  std::filesystem::create_directory(search::report_file);
  search::write_report();
  EXPECT_TRUE(std::filesystem::is_directory(search::report_file));

  setenv("KESTRIAD_PRINTER", "no-such-folder/printout.prn", 1);
  search::search_options.report_to = 1;
  search::write_report();
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// The old content is far longer than the new report, so any tail left behind would show in the
// comparison.
TEST_F(Report, ReplacesAnEarlierResultsFile) {
  testing_support::write_file(search::report_file, std::string(5000, 'x'));
  search::write_report();
  EXPECT_EQ(read_file(search::report_file), head + flags_key);
}

}  // namespace
