// Reading records of bbs.dat by number and all in order, and the software-name table.
#include "features/search/bbs_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/base/format.h"
#include "support/headless.h"
#include "support/open_count.h"
#include "support/records.h"

namespace {

using search::read_bbs_record;
using search::record_buffer;
using search_fixtures::Fields;
using search_fixtures::record_bytes;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// googletest builds a fresh fixture for each test, but record_buffer belongs to the program and
// outlives it. The constructor therefore resets the buffer, so that no test sees a record read by
// the one before.
class RecordFile : public ::testing::Test {
 protected:
  RecordFile() { search::reset_record_buffer(); }
  ScratchDirectory scratch;
};

TEST_F(RecordFile, FieldsSitAtTheirOffsets) {
  // A whole record of zeros, so the text fields set below end at a zero byte and a byte read from
  // the wrong place shows up as 0.
  std::string bytes(search::record_size, '\0');
  bytes.replace(0, 5, "Alpha");
  // The name takes bytes 0 to 59, so the area code is byte 60 and the phone starts at 61. The
  // phone's 20 bytes then put the software code at 81.
  bytes[60] = 2;
  bytes.replace(61, 8, "555-0123");
  // The software code is a signed byte: 0xff must come back as -1, not 255.
  bytes[81] = '\xff';
  // Seven one-byte fields in a row get the values 2 to 8, byte 82 holding 2 and byte 88 holding 8.
  // Since they all differ, two fields in swapped places would fail the checks below.
  for (int i = 82; i <= 88; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i - 80);
  bytes.replace(94, 7, "Comment");
  write_file(search::record_file, bytes);

  ASSERT_EQ(read_bbs_record(0), 0);
  EXPECT_EQ(console::field_text(record_buffer.name), "Alpha");
  EXPECT_EQ(record_buffer.area_code, 2);
  EXPECT_EQ(console::field_text(record_buffer.phone), "555-0123");
  EXPECT_EQ(record_buffer.software, -1);
  EXPECT_EQ(record_buffer.adult, 2);
  EXPECT_EQ(record_buffer.pay, 3);
  EXPECT_EQ(record_buffer.inet_email, 4);
  EXPECT_EQ(record_buffer.full_inet, 5);
  EXPECT_EQ(record_buffer.rip, 6);
  EXPECT_EQ(record_buffer.max_baud, 7);
  EXPECT_EQ(record_buffer.doom_games, 8);
  EXPECT_EQ(console::field_text(record_buffer.comment), "Comment");
}

TEST_F(RecordFile, ReadsAtTheEndsOfTheFile) {
  const std::string first = record_bytes(search_fixtures::make_record({.name = "First"}));
  const std::string last = record_bytes(search_fixtures::make_record({.name = "Last"}));
  // Shorter than a record, so a read of record 2 finds some bytes but not enough.
  const std::string tail(100, 'x');
  struct Case {
    const char* what;
    std::string file;
    int n;
    int result;
    std::string buffer_after;  // record_buffer after reading record 0, then record n
  };
  // A read past the end returns 1 and leaves record 0 in the buffer. A part-record also returns 1,
  // but its bytes have already gone over the start of the buffer: 100 of 'x', then the first
  // record from byte 100 on.
  const Case cases[] = {
      {"empty file", "", 0, 1, std::string(search::record_size, '\0')},
      {"last record", first + last, 1, 0, last},
      {"one past the last", first + last, 2, 1, first},
      {"far past the last", first + last, 500, 1, first},
      {"part-record after the last", first + last + tail, 2, 1, tail + first.substr(100)},
      {"one record, read again", first, 0, 0, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search::reset_record_buffer();
    write_file(search::record_file, c.file);
    // Puts a known record in the buffer before the read under test. The result is not checked
    // here, because for the empty file this read fails too.
    read_bbs_record(0);
    EXPECT_EQ(read_bbs_record(c.n), c.result);
    EXPECT_EQ(record_bytes(record_buffer), c.buffer_after);
  }
}

TEST_F(RecordFile, MissingFileReadsAsEmptyAndLeavesTheBuffer) {
  record_buffer = search_fixtures::make_record({.name = "Kept"});
  // A missing file gives 1 for any of these numbers, the same answer as a read past the end, so a
  // scan that stops at the first non-zero result needs no separate check for the file.
  for (int n : {0, 1, 127, 128}) EXPECT_EQ(read_bbs_record(n), 1) << n;
  EXPECT_EQ(console::field_text(record_buffer.name), "Kept");
}

TEST_F(RecordFile, KeepsNoFileOpenBetweenCalls) {
  search_fixtures::write_bbs(search_fixtures::numbered(3));
  // Counts this process's open descriptors through Linux's /proc. Listing the directory opens a
  // descriptor of its own, but it does so in both counts and cancels out.
  const auto open_files = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open_files();
  for (int scan = 0; scan < 300; ++scan) {
    // Four calls a scan: records 0 to 2 succeed and number 3 ends the loop. The failing call is
    // covered as well, so a descriptor kept on either path would add up over 300 scans.
    for (int n = 0; read_bbs_record(n) == 0; ++n) {
    }
  }
  EXPECT_EQ(open_files(), before);
}

TEST(SoftwareNames, TableOrderAndUnknownCodes) {
  search::reset_software_names();
  // Until the table is filled, a valid code gives an empty name rather than "Unknown".
  EXPECT_EQ(search::software_name(0), "");
  search::fill_software_names();
  const char* expected[] = {"Renegade",  "Pcboard",  "MajorBBS",  "Searchlight", "TriBBS",
                            "Telegard",  "Maximus",  "Other",     "Unix",        "Battleship",
                            "C-Net",     "Gap",      "Wildcat",   "Megahost",    "Tbbs",
                            "Shotgun",   "Vbbs",     "R. Access", "Iniquity",    "Shockwave:Pro",
                            "Excalibur", "GT Power", "Spitfire"};
  // The bound comes from the program, so the list above needs an entry for each code below
  // software_count; adding a name there means adding it here, in the same place.
  for (int i = 0; i < search::software_count; ++i) {
    EXPECT_STREQ(search::software_names[i], expected[i]) << i;
    EXPECT_EQ(search::software_name(static_cast<std::int8_t>(i)), expected[i]);
  }
  // 23 is the first code after Spitfire at 22; 127 and -128 are the ends of the signed byte.
  // Negative codes must be caught before they are used as an index.
  for (int code : {23, 100, 127, -1, -128}) {
    EXPECT_EQ(search::software_name(static_cast<std::int8_t>(code)), "Unknown") << code;
  }
}

}  // namespace

namespace {

// The scan's reading: every whole record in order through one open, whatever the size
// (blocks of records are read at a time), and the buffer left as read_bbs_record leaves
// it at the end.
TEST_F(RecordFile, ReadsEveryRecordInOneOpen) {
  struct Case {
    const char* what;
    int records;
    std::size_t tail;  // bytes of a part-record after them
    bool present;
  };
  const Case cases[] = {{"missing", 0, 0, false},
                        {"empty", 0, 0, true},
                        {"one", 1, 0, true},
                        {"a part-record only", 0, 100, true},
                        {"many blocks", 1500, 0, true},
                        {"many and a part", 1500, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the file of the previous case, so that the present flag alone decides whether
    // there is one.
    std::filesystem::remove(search::record_file);
    search::reset_record_buffer();
    // A mark that no record or tail here starts with: if it is still there after the scan, nothing
    // was read into the buffer.
    record_buffer.name[0] = 'Z';
    std::string bytes = search_fixtures::file_bytes(search_fixtures::numbered(c.records, "R"));
    bytes += std::string(c.tail, 'x');
    if (c.present) write_file(search::record_file, bytes);
    std::vector<std::string> seen;
    std::unique_ptr<testing_support::OpenCount> watch;
    // The count starts after the test has written the file, so that its own open is not included.
    if (c.present) watch = std::make_unique<testing_support::OpenCount>(search::record_file);
    search::read_records(search::record_file, [&](int n) {
      // The names seen so far equal the number due next, which checks that numbers start at 0 and
      // rise without gaps or repeats.
      EXPECT_EQ(n, static_cast<int>(seen.size()));
      seen.emplace_back(console::field_text(record_buffer.name));
    });
    // Stops the test on a wrong count, as back() below must not be called on an empty list.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.records));
    if (c.records > 0) {
      EXPECT_EQ(seen.back(), search_fixtures::numbered(c.records, "R").back().name);
    }
    if (watch) {
      EXPECT_EQ(watch->opens(), 1);
    }
    // After the last whole record: a part-record over the buffer's start, else as it was.
    const char expected = c.tail > 0 ? 'x' : c.records > 0 ? 'R' : 'Z';
    EXPECT_EQ(record_buffer.name[0], expected);
  }
}

}  // namespace
