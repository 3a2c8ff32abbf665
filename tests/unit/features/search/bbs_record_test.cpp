// Reading records of bbs.dat by number, and the software-name table.
#include "features/search/bbs_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/base/format.h"
#include "support/headless.h"
#include "support/records.h"

namespace {

using search::read_bbs_record;
using search::record_buffer;
using search_fixtures::Fields;
using search_fixtures::record_bytes;
using testing_support::ScratchDirectory;
using testing_support::write_file;

class RecordFile : public ::testing::Test {
 protected:
  RecordFile() { search::reset_record_buffer(); }
  ScratchDirectory scratch;
};

TEST_F(RecordFile, FieldsSitAtTheirOffsets) {
  std::string bytes(search::record_size, '\0');
  bytes.replace(0, 5, "Alpha");
  bytes[60] = 2;
  bytes.replace(61, 8, "555-0123");
  bytes[81] = '\xff';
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
  const std::string tail(100, 'x');
  struct Case {
    const char* what;
    std::string file;
    int n;
    int result;
    std::string buffer_after;  // record_buffer after reading record 0, then record n
  };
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
    read_bbs_record(0);
    EXPECT_EQ(read_bbs_record(c.n), c.result);
    EXPECT_EQ(record_bytes(record_buffer), c.buffer_after);
  }
}

TEST_F(RecordFile, MissingFileReadsAsEmptyAndLeavesTheBuffer) {
  record_buffer = search_fixtures::make_record({.name = "Kept"});
  for (int n : {0, 1, 127, 128}) EXPECT_EQ(read_bbs_record(n), 1) << n;
  EXPECT_EQ(console::field_text(record_buffer.name), "Kept");
}

TEST_F(RecordFile, KeepsNoFileOpenBetweenCalls) {
  search_fixtures::write_bbs(search_fixtures::numbered(3));
  const auto open_files = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open_files();
  for (int scan = 0; scan < 300; ++scan) {
    for (int n = 0; read_bbs_record(n) == 0; ++n) {
    }
  }
  EXPECT_EQ(open_files(), before);
}

TEST(SoftwareNames, TableOrderAndUnknownCodes) {
  search::reset_software_names();
  EXPECT_EQ(search::software_name(0), "");
  search::fill_software_names();
  const char* expected[] = {"Renegade",  "Pcboard",  "MajorBBS",  "Searchlight", "TriBBS",
                            "Telegard",  "Maximus",  "Other",     "Unix",        "Battleship",
                            "C-Net",     "Gap",      "Wildcat",   "Megahost",    "Tbbs",
                            "Shotgun",   "Vbbs",     "R. Access", "Iniquity",    "Shockwave:Pro",
                            "Excalibur", "GT Power", "Spitfire"};
  for (int i = 0; i < search::software_count; ++i) {
    EXPECT_STREQ(search::software_names[i], expected[i]) << i;
    EXPECT_EQ(search::software_name(static_cast<std::int8_t>(i)), expected[i]);
  }
  for (int code : {23, 100, 127, -1, -128}) {
    EXPECT_EQ(search::software_name(static_cast<std::int8_t>(code)), "Unknown") << code;
  }
}

}  // namespace
