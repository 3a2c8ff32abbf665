// The CSV form of the record file and the record file check.
#include "kestriad-bbs/bbs_csv.h"

#include <gtest/gtest.h>

#include <set>

#include "console/base/format.h"
#include "kestriad-bbs/bbs_check.h"
#include "support/headless.h"
#include "support/records.h"

namespace {

using search::BbsRecord;
using search_fixtures::Fields;
using search_fixtures::make_record;

const std::string header = std::string(kestriad_bbs::csv_header) + "\n";

// The bytes the program reads of a record: the text fields up to their 0 byte and
// every code and flag.
std::string read_bytes(const BbsRecord& r) {
  // %s stops at the first 0 byte, so whatever lies behind a text's end is left out of the
  // comparison. It also means that each text must have its 0 byte within its field.
  return console::format("%s|%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s", r.name, r.area_code, r.phone,
                         r.software, r.adult, r.pay, r.inet_email, r.full_inet, r.rip, r.max_baud,
                         r.doom_games, r.comment);
}

TEST(BbsCsv, RoundTripKeepsEveryByteTheProgramReads) {
  // Every byte value a record's text may hold (1..255 but the control bytes) appears in
  // some text field.
  std::string all;
  // Control bytes are left out because the reader refuses their pictures, so they could not make
  // the round trip.
  for (int c = 1; c <= 255; ++c) {
    if (!kestriad_bbs::is_control_byte(static_cast<unsigned char>(c))) all += static_cast<char>(c);
  }
  // Doubled so that the slices below can run past the end of one set of values.
  all += all;
  // The slices join up without a gap: 59 + 19 + 79 takes characters 0 to 156 and the second record
  // goes on to 313, which is 314 in all and more than the 255 values there can be. Each slice is
  // also the longest text its field holds beside the 0 byte. The third record adds a leading
  // space, quotes, a comma and empty texts.
  const std::vector<BbsRecord> records = {
      make_record({.name = all.substr(0, 59),
                   .area_code = 0,
                   .phone = all.substr(59, 19),
                   .software = 0,
                   .pay = 0,
                   .max_baud = 1,
                   .comment = all.substr(78, 79)}),
      make_record({.name = all.substr(157, 59),
                   .area_code = 2,
                   .phone = all.substr(216, 19),
                   .software = -1,
                   .adult = 1,
                   .pay = 2,
                   .inet_email = 1,
                   .full_inet = 1,
                   .rip = 1,
                   .max_baud = 6,
                   .doom_games = 1,
                   .comment = all.substr(235, 79)}),
      make_record({.name = " leading, \"quoted\" ", .phone = "", .software = 22, .comment = ""}),
  };
  std::string csv = header;
  for (const BbsRecord& r : records) csv += kestriad_bbs::csv_row(r) + "\n";
  const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(csv);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The second record's software of -1 has to be written as 255, since the reader refuses "-1";
    // a writer that printed the sign would fail here.
    EXPECT_EQ(read_bytes(parsed.records[i]), read_bytes(records[i])) << i;
    EXPECT_EQ(kestriad_bbs::csv_row(parsed.records[i]), kestriad_bbs::csv_row(records[i]));
  }
}

TEST(BbsCsv, TextIsUtf8OfTheGlyphs) {
  // The bytes are code page 437: 82 is the accented e, B3 and DB are line and block glyphs, F8 is
  // the degree sign. Byte 1 is written as its picture, although the reader would refuse it. Only
  // the comment is quoted, because of its comma.
  const std::string row = kestriad_bbs::csv_row(
      make_record({.name = "Caf\x82 \x01", .phone = "555-0100", .comment = "\xb3\xdb, 50\xf8"}));
  EXPECT_EQ(row, "Caf\u00e9 \u263a,1,555-0100,0,0,0,0,0,0,4,0,\"\u2502\u2588, 50\u00b0\"");
}

// A text a spreadsheet would take for a formula is written after a ' (and a text that
// begins with ' gets one more): the cell reads as text there, and as the same bytes here.
TEST(BbsCsv, TextsASpreadsheetWouldRunAreMarkedAndReadBack) {
  struct Case {
    std::string text;
    std::string cell;
  };
  // The mark goes inside the quotes when a cell needs both, as in the first case. A text of two '
  // is written as three, so that taking one off gives back the two. An = further in needs no mark,
  // while a leading space makes the cell quoted.
  const std::vector<Case> cases = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1 555", "'+1 555"},
      {"-=Dark Side=-", "'-=Dark Side=-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"'Til Dawn", "''Til Dawn"},
      {"''", "'''"},
      {"'", "''"},
      {"Plain = fine", "Plain = fine"},
      {" =spaced", "\" =spaced\""},
      {"555-0100", "555-0100"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The three text fields carry the same text, so each case proves that none of them is left
    // unmarked. The text must fit the phone, the shortest of them with 19 characters.
    const BbsRecord record = make_record({.name = c.text, .phone = c.text, .comment = c.text});
    const std::string row = kestriad_bbs::csv_row(record);
    EXPECT_EQ(row.substr(0, c.cell.size() + 1), c.cell + ",");
    // The search finds the second comma, the one after the area code, and compares the phone cell
    // with the commas around it. This counts on no case having a comma in its text, which would
    // shift the count.
    EXPECT_EQ(row.substr(row.find(',', row.find(',') + 1), c.cell.size() + 2), "," + c.cell + ",");
    EXPECT_EQ(row.substr(row.size() - c.cell.size() - 1), "," + c.cell);
    const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(header + row + "\n");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(read_bytes(parsed.records[0]), read_bytes(record));
    // Writing what was read gives the same row, so marks do not pile up over repeated round trips.
    EXPECT_EQ(kestriad_bbs::csv_row(parsed.records[0]), row);
  }
  // The ' of a text a spreadsheet was told to keep as text comes off too, and a text
  // fits its field as it would without it.
  const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(
      header + "'" + std::string(59, 'x') + ",1,'555,0,0,0,0,0,0,4,0,'\n");
  ASSERT_EQ(parsed.error, "");
  // The name cell is 60 characters with its ', yet it is accepted: the length is measured after
  // the mark is off. The comment cell, a lone ', reads as no text.
  EXPECT_EQ(read_bytes(parsed.records.at(0)), std::string(59, 'x') + "|1|555|0|0|0|0|0|0|4|0|");
}

TEST(BbsCsv, AcceptsSpreadsheetHabits) {
  // A byte order mark, CR LF line ends, an empty line, doubled quotes, a comma inside quotes and
  // empty cells, the last of them at the very end of a row: all are read without complaint.
  const std::string csv = "\xEF\xBB\xBF" + std::string(kestriad_bbs::csv_header) +
                          "\r\n\r\n\"Say \"\"hi\"\"\",1,555-0100,3,0,2,0,0,0,5,1,\"a, "
                          "b\"\r\nplain,0,,7,1,1,1,1,1,1,0,\r\n";
  const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(csv);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(read_bytes(parsed.records[0]), "Say \"hi\"|1|555-0100|3|0|2|0|0|0|5|1|a, b");
  EXPECT_EQ(read_bytes(parsed.records[1]), "plain|0||7|1|1|1|1|1|1|0|");
}

// A CSV the reader refuses whole, with the line and the reason it gives.
struct Refusal {
  std::string csv;
  // Counted from 1 over the lines of the text, the header and empty lines included; a row that
  // spans lines goes by its first.
  int line;
  std::string error;
};

void expect_refused(const Refusal& r) {
  const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(r.csv);
  EXPECT_EQ(parsed.error_line, r.line) << r.csv;
  EXPECT_EQ(parsed.error, r.error) << r.csv;
  // One bad row refuses the whole text: even the good rows before it are not handed over, so a
  // caller cannot store half a list.
  EXPECT_TRUE(parsed.records.empty());
}

TEST(BbsCsv, RefusesWhatWouldNotFitWithItsLine) {
  const std::string good = "Good,1,555-0100,0,0,0,0,0,0,4,0,fine\n";
  const Refusal refusals[] = {
      {"", 1, "no header row " + std::string(kestriad_bbs::csv_header)},
      {"name,phone\n" + good, 1,
       "the first row must be the header " + std::string(kestriad_bbs::csv_header)},
      {header + good + std::string(60, 'n') + ",1,555,0,0,0,0,0,0,4,0,c\n", 3,
       "name has 60 characters; at most 59 fit"},
      {header + "\n\n" + good + "N,1," + std::string(20, '5') + ",0,0,0,0,0,0,4,0,c\n", 5,
       "phone has 20 characters; at most 19 fit"},
      {header + "N,1,5,0,0,0,0,0,0,4,0," + std::string(80, 'c') + "\n", 2,
       "comment has 80 characters; at most 79 fit"},
      {header + "N,3,5,0,0,0,0,0,0,4,0,c\n", 2, "area_code is \"3\"; it must be 0 to 2"},
      {header + "N,1,5,23,0,0,0,0,0,4,0,c\n", 2, "software is \"23\"; it must be 0 to 22 or 255"},
      {header + "N,1,5,-1,0,0,0,0,0,4,0,c\n", 2, "software is \"-1\"; it must be 0 to 22 or 255"},
      {header + "N,1,5,0,2,0,0,0,0,4,0,c\n", 2, "adult is \"2\"; it must be 0 to 1"},
      {header + "N,1,5,0,0,3,0,0,0,4,0,c\n", 2, "pay is \"3\"; it must be 0 to 2"},
      {header + "N,1,5,0,0,0,0,0,1x,4,0,c\n", 2, "rip is \"1x\"; it must be 0 to 1"},
      {header + "N,1,5,0,0,0,0,0,0,0,0,c\n", 2, "max_baud is \"0\"; it must be 1 to 6"},
      {header + "N,1,5,0,0,0,0,0,0,7,0,c\n", 2, "max_baud is \"7\"; it must be 1 to 6"},
      {header + "N,1,5,0,0,0,0,0,0,4,,c\n", 2, "doom_games is \"\"; it must be 0 to 1"},
      {header + "N,1,5,0,0,0,0,0,0,4,0\n", 2, "11 fields; a row has 12"},
      {header + "N,1,5,0,0,0,0,0,0,4,0,c,extra\n", 2, "13 fields; a row has 12"},
      {header + "\"N,1,5,0,0,0,0,0,0,4,0,c\n", 2, "a quoted field is never closed"},
      {header + "\"N\"x,1,5,0,0,0,0,0,0,4,0,c\n", 2, "text after the closing quote of a field"},
      {header + "N\",1,5,0,0,0,0,0,0,4,0,c\n", 2,
       "a quote inside a field that does not start with one"},
      {header + "\"Two\nlines\",1,5,0,0,0,0,0,0,4,0,c\n" + good +
           "\xe2\x82\xac,1,5,0,0,0,0,0,0,4,0,c\n",
       2, "name holds control character 10, which code page 437 text lacks"},
      {header + good + "Euro \xe2\x82\xac,1,5,0,0,0,0,0,0,4,0,c\n", 3,
       "name holds \"\xe2\x82\xac\", which code page 437 lacks"},
      {header + "N,\x1b[31m,5,0,0,0,0,0,0,4,0,c\n", 2,
       "area_code is \"\\x1b[31m\"; it must be 0 to 2"},
      {header + "CSI \xc2\x9b,1,5,0,0,0,0,0,0,4,0,c\n", 2,
       "name holds \"\\xc2\\x9b\", which code page 437 lacks"},
      {header + "N,1,5,0,0,0,0,0,0,4,0,bad \xff byte\n", 2, "comment is not well-formed UTF-8"},
      {header + "N,1,5,0,0,0,0,0,0,4,0,overlong \xc0\xaf\n", 2, "comment is not well-formed UTF-8"},
  };
  for (const Refusal& r : refusals) expect_refused(r);
}

TEST(BbsCsv, RefusesControlBytesAndAHeaderWithAnEmptyColumn) {
  // The first three are glyphs that code page 437 does have, but at the places of control bytes 1,
  // 10 and 127, so they get a message of their own. A bare CR inside quotes belongs to the text
  // and is refused as one. The last two rows would line up with their header, yet the header must
  // match exactly, with no empty column before or after it.
  const Refusal refusals[] = {
      {header + "Ring \u263a,1,5,0,0,0,0,0,0,4,0,c\n", 2,
       "name holds \"\u263a\", the picture of control byte 1, which would act as a control on the "
       "screen and in results.txt"},
      {header + "N,1,555\u25d9,0,0,0,0,0,0,4,0,c\n", 2,
       "phone holds \"\u25d9\", the picture of control byte 10, which would act as a control on "
       "the screen and in results.txt"},
      {header + "N,1,5,0,0,0,0,0,0,4,0,home \u2302\n", 2,
       "comment holds \"\u2302\", the picture of control byte 127, which would act as a control "
       "on the screen and in results.txt"},
      {header + "N,1,5,0,0,0,0,0,0,4,0,\"a\rb\"\n", 2,
       "comment holds control character 13, which code page 437 text lacks"},
      {"," + header + ",N,1,5,0,0,0,0,0,0,4,0,c\n", 1,
       "the first row must be the header " + std::string(kestriad_bbs::csv_header)},
      {std::string(kestriad_bbs::csv_header) + ",\nN,1,5,0,0,0,0,0,0,4,0,c\n", 1,
       "the first row must be the header " + std::string(kestriad_bbs::csv_header)},
  };
  for (const Refusal& r : refusals) expect_refused(r);
}

// The check's lines as the tool prints them, a notice marked as one.
std::vector<std::string> checked(std::string_view file) {
  std::vector<std::string> lines;
  for (const kestriad_bbs::CheckLine& line : kestriad_bbs::check_bbs_file(file)) {
    // The flag is turned into a prefix so that one comparison of strings covers the text, the
    // order and the kind of each line.
    lines.push_back((line.notice ? "notice: " : "") + line.text);
  }
  return lines;
}

TEST(BbsCheck, ReportsControlBytesAndWhatTheScreensCannotHold) {
  // Records count from 0, characters from 1. Records 1 and 3 sit exactly on a limit and must give
  // no line: a comment of 76 characters fills the card's frame, and a name of 26 makes a row of 80
  // columns. One character more in the name gives the 81 reported for record 4.
  const std::string file = search_fixtures::file_bytes({
      {.name = "Line\r\nBreak", .phone = "555\x1b[2J"},
      {.name = "Wide", .comment = std::string(76, 'c')},
      {.name = "Wider", .comment = std::string(77, 'c') + "\x7f"},
      {.name = "Twenty-Six Characters Long"},
      {.name = "Twenty-Seven Characters Lon"},
  });
  // In record 0 the CR is character 5 and the LF after it is the second control byte, so one line
  // covers both. The comment of record 2 is 77 characters and the byte 127, which makes 78 and
  // earns two lines.
  const std::vector<std::string> expected = {
      "record 0 \"Line\u266a\u25d9Break\": name holds 2 control bytes, the first 13 at character "
      "5: shown as its picture on the screen, a space in results.txt",
      "record 0 \"Line\u266a\u25d9Break\": phone holds 1 control byte, the first 27 at character "
      "4: "
      "shown as its picture on the screen, a space in results.txt",
      "record 2 \"Wider\": comment holds 1 control byte, the first 127 at character 78: shown as "
      "its picture on the screen, a space in results.txt",
      "notice: record 2 \"Wider\": comment has 78 characters: the detail card's frame holds 76",
      "record 4 \"Twenty-Seven Characters Lon\": list row is 81 columns wide: a screen row holds "
      "80",
  };
  EXPECT_EQ(checked(file), expected);
}

TEST(BbsCsv, SampleListRoundTripsToTheSameText) {
  // The list in the source tree must be in the exact form the writer gives, quoting and line ends
  // included; one saved by a spreadsheet with other habits would read well and still fail the last
  // comparison.
  const std::string csv = testing_support::read_file(KESTRIAD_SOURCE_DIR "/data/bbs.csv");
  const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(csv);
  ASSERT_EQ(parsed.error, "");
  EXPECT_GE(parsed.records.size(), 100u);
  // 128 is the most a record file is meant to hold, the limit the check reports on.
  EXPECT_LE(parsed.records.size(), 128u);
  std::string again = header;
  for (const BbsRecord& r : parsed.records) again += kestriad_bbs::csv_row(r) + "\n";
  EXPECT_EQ(again, csv);
}

TEST(BbsCheck, ListsWhatTheProgramWouldHideOrMisread) {
  // Each record after the first shows one kind of trouble, and the first must give no line. The
  // pair "Hidden" and "hidden" shows that a name is compared with the record before it even when
  // that one is itself not listed. The last record fills its three text fields to the brim, 60, 20
  // and 80 bytes, which leaves no room for the 0 byte.
  std::string file = search_fixtures::file_bytes({
      {.name = "Clean"},
      {.name = "Hidden", .software = -1},
      {.name = "hidden"},
      {.name = "Odd Codes", .area_code = 3, .software = 23, .pay = 4, .max_baud = 7},
      {.name = "Odd Flags", .adult = 2, .doom_games = 9},
      {.name = "A Name Far Longer Than Twenty-Nine"},
      {.name = std::string(60, 'N'),
       .phone = std::string(20, '5'),
       .comment = std::string(80, 'c')},
  });
  // Too few bytes for another record, so they are reported as a remainder and not read as one.
  file += std::string(10, 'x');
  // Lines come in file order, with the remainder last. The 34 character name makes a row of 88
  // columns, the same 54 columns over the name's length as in the test above, where 27 gave 81.
  const std::vector<std::string> expected = {
      "notice: record 1 \"Hidden\": software 255: never listed",
      "notice: record 2 \"hidden\": name equals the record before it but for letter case: never "
      "listed",
      "record 3 \"Odd Codes\": software 23 is no known software: shown as Unknown",
      "record 3 \"Odd Codes\": area_code 3 is not 0..2: shown without an area code",
      "record 3 \"Odd Codes\": pay 4 is not 0..2: shown without a pay letter",
      "record 3 \"Odd Codes\": max_baud 7 is not 1..6: shown without a speed",
      "record 4 \"Odd Flags\": adult 2 is not 0 or 1: shown as set, never matches a yes or no",
      "record 4 \"Odd Flags\": doom_games 9 is not 0 or 1: shown as set, never matches a yes or no",
      "record 5 \"A Name Far Longer Than Twenty-Nine\": name has 34 characters: sorted by its "
      "first 29",
      "record 5 \"A Name Far Longer Than Twenty-Nine\": list row is 88 columns wide: a screen row "
      "holds 80",
      "record 6 \"" + std::string(60, 'N') + "\": name has no ending 0 byte",
      "record 6 \"" + std::string(60, 'N') + "\": phone has no ending 0 byte",
      "record 6 \"" + std::string(60, 'N') + "\": comment has no ending 0 byte",
      "record 6 \"" + std::string(60, 'N') + "\": name has 60 characters: sorted by its first 29",
      "record 6 \"" + std::string(60, 'N') +
          "\": comment has 80 characters: the detail card's frame holds 76",
      "record 6 \"" + std::string(60, 'N') +
          "\": list row is 126 columns wide: a screen row holds 80",
      "10 bytes after the last whole record: not a record",
  };
  EXPECT_EQ(checked(file), expected);
}

// The sample shows each of these cases on purpose, and passes its own check.
TEST(BbsCheck, TheSamplesCasesAreAllNotices) {
  const kestriad_bbs::CsvRecords sample =
      kestriad_bbs::parse_bbs_csv(testing_support::read_file(KESTRIAD_SOURCE_DIR "/data/bbs.csv"));
  ASSERT_EQ(sample.error, "");
  std::string bytes;
  // A record file is the records' memory images end to end, with nothing before or between them,
  // so this builds the file the check would read.
  for (const BbsRecord& r : sample.records)
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  const std::vector<std::string> lines = checked(bytes);
  ASSERT_FALSE(lines.empty());
  std::set<std::string> kinds;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("notice: ")) << line;
    // The kind is the first 12 characters after the quoted name: "software 255" from a line on a
    // record that is not listed. Searching from the back passes over any quote within the name
    // itself.
    kinds.insert(line.substr(line.rfind("\": ") + 3, 12));
  }
  // A set, so it matters that each kind occurs and that no other does, not how often; the sample
  // may grow without a change here.
  EXPECT_EQ(kinds, (std::set<std::string>{"comment has ", "name equals ", "software 255"}));
}

TEST(BbsCheck, CountsRecordsAndPassesACleanFile) {
  // 128 records are the most that pass without a line, and one more gives a single line for the
  // whole file. A file of no bytes holds no records and is no fault.
  EXPECT_EQ(checked(search_fixtures::file_bytes(search_fixtures::numbered(128))),
            std::vector<std::string>{});
  EXPECT_EQ(checked(search_fixtures::file_bytes(search_fixtures::numbered(129))),
            std::vector<std::string>{"129 records: a record file is meant to hold at most 128"});
  EXPECT_EQ(checked(""), std::vector<std::string>{});
}

}  // namespace
