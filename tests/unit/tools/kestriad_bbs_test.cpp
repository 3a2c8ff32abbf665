// kestriad-bbs, run as the list's keepers run it: the program's search and report,
// the exports, the edition diff, and what it refuses, against the program's own code
// run here in-process on the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "features/search/bbs_record.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"
#include "support/headless.h"
#include "support/open_count.h"
#include "support/records.h"
#include "support/tool_run.h"

namespace {

using search_fixtures::Fields;
using testing_support::read_file;
using testing_support::ToolRun;
using testing_support::write_file;

// Runs the built kestriad-bbs as a process of its own. The prefix is shell text that runs ahead of
// the tool, which is how some tests put a file size limit on a single run without limiting the
// test process itself.
ToolRun run_tool(const std::vector<std::string>& args, const std::string& prefix = "") {
  return testing_support::run_tool_at(KESTRIAD_BBS_PATH, args, prefix);
}

// The tool takes this row as the only valid first row of a CSV file. Tests append data rows to it
// with the same twelve fields in this order: "A,1,555,0,0,0,0,0,0,4,0," is name A, area code 1,
// phone 555, speed code 4 and an empty comment.
const std::string csv_header =
    "name,area_code,phone,software,adult,pay,inet_email,full_inet,rip,max_baud,doom_games,"
    "comment\n";

using testing_support::holds;

// The search code keeps its options, results and name tables in globals of this process, while the
// tool under test has its own. The fixture fills the tables before a test and puts the globals
// back after it, so that a test may call the search code directly.
class KestriadBbs : public testing_support::HeadlessTest {
 protected:
  KestriadBbs() {
    services::fill_header_notice();
    search::fill_software_names();
  }
  // Without these resets the options and result list that one test leaves behind would still be
  // there for the next test in the same process.
  ~KestriadBbs() override {
    search::reset_results();
    search::reset_search_options();
    search::reset_software_names();
  }
  testing_support::ScratchDirectory dir;
};

// Tests name these by position, so order matters. Record 1 has software -1, which is stored as 255
// and keeps it off the list. Record 3 repeats record 2's name in other letter case and is not
// listed either. That leaves records 0, 2, 4 and 5 as the listed ones. A new board put in the
// middle would shift the record numbers expected below.
const std::vector<Fields> boards = {
    {.name = "Zebra Zone", .area_code = 2, .phone = "555-0101", .software = 12, .max_baud = 6},
    {.name = "Hidden Den", .software = -1},
    {.name = "Adult Attic", .phone = "555-0102", .adult = 1, .pay = 1, .max_baud = 5},
    {.name = "ADULT ATTIC", .phone = "555-0103"},
    {.name = "Quiet Harbor",
     .area_code = 0,
     .phone = "555-0104",
     .rip = 1,
     .max_baud = 2,
     .comment = "Slow but \"kind\""},
    {.name = "Middle Mile",
     .phone = "555-0105",
     .inet_email = 1,
     .full_inet = 1,
     .max_baud = 4,
     .doom_games = 1},
};

// The same search is made twice, once by the tool and once by the search code in this process, and
// the rows, the report and the trace must agree byte for byte.
TEST_F(KestriadBbs, SearchPrintsTheBrowsersRowsAndWritesTheProgramsReport) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  const ToolRun run = run_tool({"search", "LIST.DAT", "--min-speed", "14400", "--adult", "no",
                                "--report", "out.txt", "--trace", "trace.dat"});
  ASSERT_EQ(run.status, 0) << run.err;

  // The program itself, on the same file with the options the search screen would set.
  std::filesystem::create_directory("program");
  // run_match takes no path, so the data has to lie under the name bbs.dat in the current folder.
  // Working in a folder of its own also keeps the report and trace written here apart from those
  // of the tool, which are then reached through "../".
  std::filesystem::copy_file("LIST.DAT", "program/bbs.dat");
  std::filesystem::current_path("program");
  // These must be set before run_match, which reads them from the global. They stand for the same
  // choices as --min-speed 14400 and --adult no above.
  search::search_options = {3, 0, 3, 2, 2, 2, 2, 2};
  search::run_match();
  search::write_report();
  std::string rows;
  // Results count from 1, and k is also the number printed in the row. read_bbs_record has to come
  // before list_row, because the row is made from record_buffer, which holds one record at a time.
  for (int k = 1; k <= search::result_count; ++k) {
    search::read_bbs_record(search::result_list[static_cast<std::size_t>(k)]);
    rows += search::list_row(search::record_buffer, k, search::RowEnd::none) + "\n";
  }
  // Of the four listed boards, Adult Attic falls to --adult no and Quiet Harbor to its speed code
  // 2 (9600), below 14400. Middle Mile and Zebra Zone remain.
  EXPECT_EQ(search::result_count, 2);
  EXPECT_EQ(run.out, rows);
  EXPECT_EQ(read_file("../out.txt"), read_file(search::report_file));
  EXPECT_EQ(read_file("../trace.dat"), read_file(search::trace_file));
  // The comparison above would also pass if both sides made the same mistake, so the rows are
  // checked against fixed text too. They come sorted by name: record 5 is printed before record 0.
  EXPECT_TRUE(holds(run.out, "  1. Middle Mile ")) << run.out;
  EXPECT_TRUE(holds(run.out, "  2. Zebra Zone ")) << run.out;
}

TEST_F(KestriadBbs, SearchWithoutReportWritesNoFile) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  const ToolRun run = run_tool({"search", "LIST.DAT", "--pay", "pay"});
  EXPECT_EQ(run.status, 0);
  // Sixteen bytes are the two blanks, "1. " and the eleven letters of the name. The comparison
  // minds letter case, so the unlisted ADULT ATTIC in its place would fail.
  EXPECT_EQ(run.out.substr(0, 16), "  1. Adult Attic");
  for (const char* name : {"results.txt", "debug.dat", "bbs.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

TEST_F(KestriadBbs, ExportsTheListedBoardsOrAll) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  // Without --all only listed boards are written, and in record order, not sorted as a search is.
  // The area code is an index that becomes digits: 2 gives 440, 0 gives 330, and the boards that
  // set none get 216.
  const ToolRun phones = run_tool({"export", "LIST.DAT", "--format", "phones"});
  EXPECT_EQ(phones.status, 0);
  EXPECT_EQ(phones.out,
            "Zebra Zone\t440-555-0101\nAdult Attic\t216-555-0102\nQuiet Harbor\t330-555-0104\n"
            "Middle Mile\t216-555-0105\n");
  // Zebra Zone's line is the same in both outputs, so the first newline of the shorter one also
  // marks where the second line of this one starts. With --all that second line is Hidden Den, the
  // unlisted record 1.
  EXPECT_EQ(run_tool({"export", "LIST.DAT", "--format", "phones", "--all"})
                .out.substr(phones.out.find('\n') + 1, 21),
            "Hidden Den\t216-555-01");

  const ToolRun lst = run_tool({"export", "LIST.DAT", "--format", "lst", "-o", "dial.lst"});
  EXPECT_EQ(lst.status, 0);
  const std::string dial = read_file("dial.lst");
  // An entry ends with a blank line, and the +2 keeps both newlines of it in the comparison. The
  // speed ISDN stands alone, while a numeric speed, as in Quiet Harbor's entry below, is followed
  // by "bit/s".
  EXPECT_EQ(
      dial.substr(0, dial.find("\n\n") + 2),
      "[Zebra Zone]\n\tConnectionType=Modem\n\tAddress=440-555-0101\n\tComment=Wildcat, ISDN\n\n");
  EXPECT_TRUE(holds(dial,
                    "[Quiet Harbor]\n\tConnectionType=Modem\n\tAddress=330-555-0104\n"
                    "\tComment=Renegade, 9600 bit/s\n"))
      << dial;

  const ToolRun json = run_tool({"export", "LIST.DAT", "--format", "json", "--all"});
  EXPECT_EQ(json.status, 0);
  // Coded fields appear both as the stored number and as text, such as max_baud 2 with speed
  // "9600" and speed_bps 9600. The quotes in the comment must come out escaped, or the JSON would
  // not parse.
  EXPECT_TRUE(holds(json.out,
                    "{\"record\": 4, \"listed\": true, \"name\": \"Quiet Harbor\", \"phone\": "
                    "\"555-0104\", \"number\": \"330-555-0104\", \"area_code\": 0, \"area\": "
                    "\"330\", \"software\": 0, \"software_name\": \"Renegade\", \"pay\": 0, "
                    "\"pay_text\": \"free\", \"max_baud\": 2, \"speed\": \"9600\", \"speed_bps\": "
                    "9600, \"adult\": false, \"inet_email\": false, \"full_inet\": false, \"rip\": "
                    "true, \"doom_games\": false, \"comment\": \"Slow but \\\"kind\\\"\"}"))
      << json.out;
  EXPECT_TRUE(holds(json.out, "{\"record\": 1, \"listed\": false, \"name\": \"Hidden Den\""));
  EXPECT_TRUE(holds(json.out, "{\"record\": 3, \"listed\": false, \"name\": \"ADULT ATTIC\""));
  // The -1 given in the fixture reads back as 255, a code that has no software name, so the name
  // is null and not an empty string.
  EXPECT_TRUE(holds(json.out, "\"software\": 255, \"software_name\": null"));
  EXPECT_EQ(json.out.substr(0, 4), "[\n  ");
  EXPECT_EQ(json.out.substr(json.out.size() - 3), "\n]\n");

  // The two commands differ in what they select: export leaves out unlisted boards unless told
  // --all, and to-csv writes every record. The last check takes the first 30 bytes after the
  // header of the one and looks for them in the other, so both must write a row in the same form.
  const ToolRun csv = run_tool({"export", "LIST.DAT", "--format", "csv"});
  const ToolRun every = run_tool({"to-csv", "LIST.DAT"});
  EXPECT_FALSE(holds(csv.out, "Hidden Den"));
  EXPECT_TRUE(holds(every.out, "Hidden Den"));
  EXPECT_TRUE(holds(every.out, csv.out.substr(csv.out.find('\n') + 1, 30)));
}

TEST_F(KestriadBbs, DiffNamesAddedRemovedAndChangedBoards) {
  const auto edition = [](std::vector<Fields> list, const std::string& path) {
    write_file(path, search_fixtures::file_bytes(list));
  };
  edition(boards, "OLD.DAT");
  edition(boards, "SAME.DAT");
  std::vector<Fields> next = boards;
  // The order of these edits matters. Indexes 0 to 4 stay put because only the last board is
  // erased, and New Nook then takes over number 5 from Middle Mile.
  next[0].phone = "555-0199";     // the name alone finds it
  next[4].name = "QUIET HARBOR";  // name and phone find it
  next[4].max_baud = 3;
  next.erase(next.begin() + 5);  // Middle Mile gone
  next.push_back({.name = "New Nook", .phone = "555-0106"});
  next[2].phone = "555-0110";  // two Adult Attics: neither is the same board
  edition(next, "NEW.DAT");

  const ToolRun same = run_tool({"diff", "OLD.DAT", "SAME.DAT"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  const ToolRun run = run_tool({"diff", "OLD.DAT", "NEW.DAT"});
  // The exit status follows diff(1): 0 for no difference, 1 for differences, 2 for trouble such as
  // a file that cannot be read.
  EXPECT_EQ(run.status, 1);
  // Removed boards come first, then added, then changed. Adult Attic is in both of the first two
  // groups: its name, letter case aside, belongs to two boards and its phone has changed, so
  // nothing ties the old record to the new. ADULT ATTIC kept its phone and is not mentioned. Speed
  // codes 2 and 3 are shown as 9600 and 14400.
  EXPECT_EQ(run.out,
            "removed: record 2 \"Adult Attic\" 216-555-0102\n"
            "removed: record 5 \"Middle Mile\" 216-555-0105\n"
            "added: record 2 \"Adult Attic\" 216-555-0110\n"
            "added: record 5 \"New Nook\" 216-555-0106\n"
            "changed: record 0 -> 0 \"Zebra Zone\"\n"
            "  phone: \"555-0101\" \u2192 \"555-0199\"\n"
            "changed: record 4 -> 4 \"QUIET HARBOR\"\n"
            "  name: \"Quiet Harbor\" \u2192 \"QUIET HARBOR\"\n"
            "  max_baud: 9600 \u2192 14400\n");
  const ToolRun json = run_tool({"diff", "OLD.DAT", "NEW.DAT", "--json"});
  EXPECT_EQ(json.status, 1);
  // The JSON values hold the same text as the plain output, quotes included, which is why the
  // quotes inside each string are escaped once more.
  EXPECT_TRUE(holds(json.out,
                    "\"fields\": {\"phone\": {\"old\": \"\\\"555-0101\\\"\", \"new\": "
                    "\"\\\"555-0199\\\"\"}}"))
      << json.out;
  EXPECT_EQ(run_tool({"diff", "OLD.DAT", "MISSING.DAT"}).status, 2);
}

// -o never truncates, follows or removes what it finds.
TEST_F(KestriadBbs, OutputsAreReplacedWholeOrNotAtAll) {
  write_file("list.csv", csv_header + "A,1,555,0,0,0,0,0,0,4,0,\n");
  write_file("notes", "my notes\n");
  std::filesystem::create_symlink("notes", "LINKED.DAT");
  // Writing through the link would have changed "notes". The link itself is replaced by a regular
  // file, and the single CSV row makes it exactly one record long.
  ASSERT_EQ(run_tool({"from-csv", "list.csv", "-o", "LINKED.DAT"}).status, 0);
  EXPECT_FALSE(std::filesystem::is_symlink("LINKED.DAT"));
  EXPECT_EQ(read_file("notes"), "my notes\n");
  EXPECT_EQ(std::filesystem::file_size("LINKED.DAT"), search::record_size);

  std::filesystem::create_directory("FOLDER");
  // Two of these runs read LINKED.DAT, so they depend on the step above having made it a valid
  // record file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"from-csv", "list.csv", "-o", "FOLDER"},
        {"to-csv", "LINKED.DAT", "-o", "FOLDER"},
        {"export", "LINKED.DAT", "--format", "json", "-o", "FOLDER"}}) {
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "kestriad-bbs: cannot write FOLDER: is a directory\n");
  }
  EXPECT_TRUE(std::filesystem::is_directory("FOLDER"));

  // A write that falls short leaves last month's file as it was, and nothing beside it.
  write_file("big.csv", csv_header);
  for (int k = 0; k < 20; ++k) {
    write_file("big.csv",
               read_file("big.csv") + "Board " + std::to_string(k) + ",1,555,0,0,0,0,0,0,4,0,\n");
  }
  write_file("OLD.DAT", "last month");
  // A write past the limit raises SIGXFSZ, which would kill the tool. With the signal ignored, and
  // that carries over to the program the shell starts, the write fails with "File too large"
  // instead and the tool gets to report it and tidy up. Twenty records are more than the limit
  // allows.
  const ToolRun short_write =
      run_tool({"from-csv", "big.csv", "-o", "OLD.DAT"}, "trap '' XFSZ; ulimit -f 2;");
  EXPECT_EQ(short_write.status, 2);
  EXPECT_EQ(short_write.err, "kestriad-bbs: cannot write OLD.DAT: File too large\n");
  EXPECT_EQ(read_file("OLD.DAT"), "last month");
  // The new file is written beside its target under a name made of a dot and the target's name, so
  // a leftover would show up here.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".OLD.DAT")) << entry.path();
  }
}

TEST_F(KestriadBbs, ErrorsAndBadArguments) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  // The leading comma adds an empty first column. All the right names follow, yet the row is not
  // the header and must be refused.
  write_file("lead.csv",
             ",name,area_code,phone,software,adult,pay,inet_email,full_inet,rip,"
             "max_baud,doom_games,comment\n");
  const std::vector<testing_support::ToolRefusal> refusals = {
      {{}, 2, "kestriad-bbs: no command given"},
      {{"squash"}, 2, "kestriad-bbs: unknown command squash"},
      {{"check", "."}, 2, "kestriad-bbs: cannot read .: is a directory"},
      {{"to-csv", "."}, 2, "kestriad-bbs: cannot read .: is a directory"},
      {{"from-csv", ".", "-o", "X.DAT"}, 2, "kestriad-bbs: cannot read .: is a directory"},
      {{"check", "missing.dat"},
       2,
       "kestriad-bbs: cannot read missing.dat: No such file or directory"},
      {{"from-csv", "lead.csv", "-o", "X.DAT"},
       2,
       "kestriad-bbs: lead.csv:1: the first row must be the header name,area_code,phone,software,"
       "adult,pay,inet_email,full_inet,rip,max_baud,doom_games,comment; nothing written"},
      {{"check", "LIST.DAT", "-o", "X"}, 2, "kestriad-bbs: -o does not apply to check"},
      {{"search", "LIST.DAT", "--all"}, 2, "kestriad-bbs: --all does not apply to search"},
      {{"search", "LIST.DAT", "--min-speed", "1200"},
       2,
       "kestriad-bbs: --min-speed is \"1200\"; it must be 2400, 9600, 14400, 28800, 33600 or ISDN"},
      {{"search", "LIST.DAT", "--adult", "maybe"},
       2,
       "kestriad-bbs: --adult is \"maybe\"; it must be yes or no"},
      {{"search", "LIST.DAT", "--pay", "cheap"},
       2,
       "kestriad-bbs: --pay is \"cheap\"; it must be free, pay or donation"},
      {{"search", "LIST.DAT", "--rip"}, 2, "kestriad-bbs: --rip needs a value"},
      {{"search", "LIST.DAT", "--colour", "red"}, 2, "kestriad-bbs: unknown option --colour"},
      {{"export", "LIST.DAT"}, 2, "kestriad-bbs: export needs --format json|csv|lst|phones|html"},
      {{"export", "LIST.DAT", "--format", "xml"},
       2,
       "kestriad-bbs: --format is \"xml\"; it must be json, csv, lst, phones or html"},
      {{"diff", "LIST.DAT"}, 2, "kestriad-bbs: diff takes two files"},
  };
  // The refused from-csv runs name X.DAT as their output. Its absence afterwards shows that a
  // refusal comes before any output file is left behind.
  testing_support::expect_refusals(refusals, [](const auto& args) { return run_tool(args); });
  EXPECT_FALSE(std::filesystem::exists("X.DAT"));
  const ToolRun version = run_tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("kestriad-bbs ") + KESTRIAD_VERSION + "\n");
}

// The program's code reads the user's file where it is: no copy of it is written (the
// runs may write far less than the file holds), and each reading opens it once: a search
// and its report read it once between them.
TEST_F(KestriadBbs, ReadsTheRecordFileWhereItIsWithoutACopy) {
  std::vector<Fields> many = search_fixtures::numbered(600);
  for (Fields& board : many) board.software = -1;  // never listed: the outputs stay small
  // Only these two keep a listed software code, so they are the only boards that a search or an
  // export without --all can show. Board 017 alone is marked adult and is the one row of the
  // searches below.
  many[17] = {.name = "Board 017", .adult = 1};
  many[18] = {.name = "Board 018"};
  write_file("BIG.DAT", search_fixtures::file_bytes(many));
  ASSERT_GT(std::filesystem::file_size("BIG.DAT"), 100000u);
  struct Case {
    std::vector<std::string> args;
    int opens;
  };
  // The diff names the same file on both sides and still counts two opens, one for each side.
  const std::vector<Case> cases = {
      {{"search", "BIG.DAT", "--adult", "yes"}, 1},
      {{"search", "BIG.DAT", "--adult=yes", "--report", "r.txt", "--trace", "t.dat"}, 1},
      {{"export", "BIG.DAT", "--format", "json", "-o", "e.json"}, 1},
      {{"diff", "BIG.DAT", "BIG.DAT"}, 2},
  };
  // Set up after BIG.DAT is written and measured, so those opens are not counted. One watcher
  // serves all the runs, and the expected numbers are per run, not running totals.
  testing_support::OpenCount watch("BIG.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // 16 KiB at most in any file the tool writes.
    const ToolRun run = run_tool(c.args, "trap '' XFSZ; ulimit -f 16;");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(watch.opens(), c.opens);
  }
  EXPECT_TRUE(holds(read_file("r.txt"), "  1. Board 017 ")) << read_file("r.txt");
  EXPECT_TRUE(holds(read_file("e.json"), "\"name\": \"Board 018\"")) << read_file("e.json");
}

// Names as a file system takes them: the longest a folder holds, and bytes that would
// act on a terminal, which a message shows escaped.
TEST_F(KestriadBbs, LongNamesAreWrittenAndStrangeNamesShownEscaped) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  write_file("list.csv", csv_header + "A,1,555,0,0,0,0,0,0,4,0,\n");
  // 255 bytes is the longest name common Linux file systems take. The temporary name beside the
  // target is built from the target's, so for names close to that length it could not simply be
  // made longer.
  for (const std::size_t length : {247u, 250u, 254u, 255u}) {
    const std::string name(length, 'n');
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"to-csv", "LIST.DAT", "-o", name},
          {"from-csv", "list.csv", "-o", name},
          {"export", "LIST.DAT", "--format=phones", "-o", name},
          {"search", "LIST.DAT", "--report", name}}) {
      SCOPED_TRACE(args[0] + " " + std::to_string(length));
      // Without this the file left by the command before would satisfy the check below, whatever
      // this run did.
      std::filesystem::remove(name);
      const ToolRun run = run_tool(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(std::filesystem::is_regular_file(name));
    }
  }
  // An ESC byte is shown as the four characters \x1b, and the printable bytes after it stay as
  // they are. At 256 bytes the name is one too long, and the system's own reason is passed on.
  const std::vector<testing_support::ToolRefusal> refusals = {
      {{"check", "\x1b[2Jgone"},
       2,
       "kestriad-bbs: cannot read \\x1b[2Jgone: No such file or directory"},
      {{"export", "LIST.DAT", "--format=csv", "-o", "no/\x1b]0;x\x07"},
       2,
       "kestriad-bbs: cannot write no/\\x1b]0;x\\x07: No such file or directory"},
      {{"to-csv", "LIST.DAT", "-o", std::string(256, 'n')},
       2,
       "kestriad-bbs: cannot write " + std::string(256, 'n') + ": File name too long"},
  };
  testing_support::expect_refusals(refusals, [](const auto& args) { return run_tool(args); });
}

// Options as Unix programs take them: a value after '=' or as the next word, and "--"
// before names that begin with '-'.
TEST_F(KestriadBbs, OptionValuesJoinedOrApartAndNamesAfterDoubleDash) {
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  write_file("-LIST.DAT", search_fixtures::file_bytes(boards));
  // Each pair is one command in two spellings that must give the same status, output and errors.
  // An empty value after "=" counts as a value, like an empty word, and a "--" with nothing after
  // it changes nothing.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> same = {
      {{"search", "LIST.DAT", "--min-speed=28800", "--pay=free"},
       {"search", "LIST.DAT", "--min-speed", "28800", "--pay", "free"}},
      {{"search", "LIST.DAT", "--report=r1.txt"}, {"search", "LIST.DAT", "--report", "r2.txt"}},
      {{"export", "LIST.DAT", "--format=json", "--all"},
       {"export", "LIST.DAT", "--format", "json", "--all"}},
      {{"export", "--format=phones", "--", "-LIST.DAT"},
       {"export", "LIST.DAT", "--format", "phones"}},
      {{"to-csv", "--", "-LIST.DAT"}, {"to-csv", "LIST.DAT"}},
      {{"diff", "--json", "--", "-LIST.DAT", "LIST.DAT"},
       {"diff", "LIST.DAT", "LIST.DAT", "--json"}},
      {{"search", "LIST.DAT", "--adult=", "--"}, {"search", "LIST.DAT", "--adult", ""}},
  };
  for (const auto& [joined, apart] : same) {
    SCOPED_TRACE(joined[2]);
    const ToolRun a = run_tool(joined), b = run_tool(apart);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
  }
  // Two empty outputs would also be equal, so this makes sure that the search finds something.
  EXPECT_FALSE(run_tool({"search", "LIST.DAT", "--min-speed=28800"}).out.empty());
  EXPECT_EQ(read_file("r1.txt"), read_file("r2.txt"));

  // Only long options take "=". Both spellings of an option count as the same one when it is given
  // twice. In the last case "--" is used up as the value of --format, so it does not end the
  // options and -x is still read as one.
  const std::vector<testing_support::ToolRefusal> refusals = {
      {{"export", "LIST.DAT", "--all=yes", "--format=json"},
       2,
       "kestriad-bbs: --all takes no value"},
      {{"to-csv", "-LIST.DAT"}, 2, "kestriad-bbs: unknown option -LIST.DAT"},
      {{"to-csv", "LIST.DAT", "-o=x.csv"}, 2, "kestriad-bbs: unknown option -o=x.csv"},
      {{"search", "LIST.DAT", "--pay=free", "--pay", "pay"}, 2, "kestriad-bbs: --pay given twice"},
      {{"search", "LIST.DAT", "--", "--pay=free"}, 2, "kestriad-bbs: search takes one input file"},
      {{"export", "LIST.DAT", "--format", "--", "-x"}, 2, "kestriad-bbs: unknown option -x"},
  };
  testing_support::expect_refusals(refusals, [](const auto& args) { return run_tool(args); });
}

// Notices alone pass: the shipped sample, whose cases are there on purpose, passes its own
// check. A file of findings in nearly every record shows a screenful and counts the rest.
TEST_F(KestriadBbs, CheckPassesOnNoticesAndCountsWhatItDoesNotShow) {
  const ToolRun sample = run_tool({"check", KESTRIAD_SAMPLE_DIR "/bbs.dat"});
  EXPECT_EQ(sample.status, 0) << sample.out;
  EXPECT_TRUE(holds(sample.out, ": notice: record ")) << sample.out;

  std::vector<Fields> odd;
  // Speed code 9 is out of range, a finding. Records 3 and 25 are then replaced by unlisted
  // boards, which give only a notice, and the three bytes added to the file make a part-record at
  // its end.
  for (int n = 0; n < 30; ++n) odd.push_back({.name = "Odd " + std::to_string(n), .max_baud = 9});
  odd[3] = {.name = "Gone", .software = -1};
  odd[25] = {.name = "Gone Too", .software = -1};
  write_file("ODD.DAT", search_fixtures::file_bytes(odd) + "xyz");
  const ToolRun some = run_tool({"check", "ODD.DAT"});
  EXPECT_EQ(some.status, 1);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = some.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    lines.push_back(some.out.substr(at, end - at));
  }
  // Twenty lines are shown and one sums up the rest. This has to stop the test when it fails,
  // because lines[20] is read below. The eleven left out are records 20 to 29, where 25 is a
  // notice, and the part-record: ten findings and one notice.
  ASSERT_EQ(lines.size(), 21u) << some.out;
  EXPECT_EQ(lines[3], "ODD.DAT: notice: record 3 \"Gone\": software 255: never listed");
  // 31 lines in all: 28 boards with a speed out of range, two notices, the part-record.
  EXPECT_EQ(lines[20], "ODD.DAT: 11 more not shown (10 findings, 1 notices); --all shows them");
  const ToolRun all = run_tool({"check", "ODD.DAT", "--all"});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 31);
  // What the short form shows must be the start of the full form, so the limit cuts lines off and
  // does not choose or reorder them.
  EXPECT_TRUE(all.out.starts_with(some.out.substr(0, some.out.rfind("ODD.DAT: 11 more"))));
}

TEST_F(KestriadBbs, StandardOutputThatCannotBeWrittenIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  write_file("LIST.DAT", search_fixtures::file_bytes(boards));
  // It holds only the first board, so the diff has differences to print. Its status would normally
  // be 1, but a failed write takes precedence and gives 2.
  write_file("OTHER.DAT", search_fixtures::file_bytes({boards[0]}));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "LIST.DAT"},
                                               {"to-csv", "LIST.DAT"},
                                               {"search", "LIST.DAT"},
                                               {"export", "LIST.DAT", "--format", "json"},
                                               {"diff", "LIST.DAT", "OTHER.DAT"},
                                               {"--help"},
                                               {"--version"}}) {
    SCOPED_TRACE(args[0]);
    // Every write to /dev/full fails as on a full disk. Each command in the list has something to
    // print, since a run without output would have no write to fail.
    const ToolRun run = testing_support::run_tool_at(KESTRIAD_BBS_PATH, args, "", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(holds(run.err, "cannot write")) << run.err;
  }
}

}  // namespace
