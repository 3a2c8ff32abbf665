// kestriad-dat, run as the people who keep the article file run it: pack and verify,
// what the program then reads, whole outputs, and the sample articles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "support/headless.h"
#include "support/tool_run.h"
#include "unit/tools/kestriad_dat_support.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::write_file;

std::filesystem::path tool_path() {
  return KESTRIAD_DAT_PATH;
}

using testing_support::ToolRun;

using kestriad_dat_testing::run_tool;

using kestriad_dat_testing::KestriadDat;

using testing_support::holds;

TEST_F(KestriadDat, PackWritesTheFileTheProgramAccepts) {
  write_file("A.txt", "B");
  ASSERT_EQ(run_tool({"pack", "A.txt", "-o", "KESTRIAD.DAT"}).status, 0);
  // 64 + 33 + 65 + 10 + 66 + 10 + 64 + 69 + 78 + 68 + 10 = 537
  EXPECT_EQ(read_file("KESTRIAD.DAT"), "536\r\n@!A\r\nB\r\n@END\r\n");
  const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
  EXPECT_EQ(verified.status, 0);
  EXPECT_EQ(verified.out, "KESTRIAD.DAT: sound\n");
  EXPECT_FALSE(articles::verify_data_file().fatal());
}

// pack reads a source in blocks and writes in larger pieces: CR bytes alone in its last
// block (after a piece went out) end no line, and a line cut by a block's edge is one.
TEST_F(KestriadDat, ASourceIsReadAsOneStreamAcrossItsBlocks) {
  const std::string long_line(1024 * 1024 - 1, 'x');
  write_file("A.txt", long_line + "\n\r");
  write_file("B.txt", std::string(256 * 1024 + 5, 'y') + "\r\nend\r");
  ASSERT_EQ(run_tool({"pack", "A.txt", "B.txt", "-o", "KESTRIAD.DAT"}).status, 0);
  EXPECT_EQ(read_file("KESTRIAD.DAT").substr(read_file("KESTRIAD.DAT").find('\n') + 1),
            "@!A\r\n" + long_line + "\r\n@END\r\n@!B\r\n" + std::string(256 * 1024 + 5, 'y') +
                "\r\nend\r\n@END\r\n");
  EXPECT_EQ(run_tool({"verify", "KESTRIAD.DAT"}).status, 0);
}

TEST_F(KestriadDat, VerifyNamesTheNumberLineOneShouldHold) {
  write_file("KESTRIAD.DAT", "536\r\n@!A\r\nC\r\n@END\r\n");
  const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
  EXPECT_EQ(verified.status, 1);
  EXPECT_EQ(verified.out,
            "KESTRIAD.DAT: checksum mismatch: line 1 holds 536, it should hold 537\n");
}

TEST_F(KestriadDat, ARoundTripThroughTheProgramsReaders) {
  const std::string complete = "|14Boards\xb0\xdb\r\nsecond line\r\n";
  write_file("COMPLETE.txt", complete);
  write_file("ROVEN_SETUP.txt", "First article\nTenth article\n}\n");
  write_file("1.txt", "one\n");
  write_file("10.txt", "ten\n");
  const ToolRun packed = run_tool(
      {"pack", "COMPLETE.txt", "ROVEN_SETUP.txt", "1.txt", "10.txt", "-o", "KESTRIAD.DAT"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(run_tool({"verify", "KESTRIAD.DAT"}).status, 0);
  EXPECT_FALSE(articles::verify_data_file().fatal());

  ASSERT_TRUE(articles::extract_section("COMPLETE").written);
  EXPECT_EQ(read_file("temp.002"), complete);
  ASSERT_TRUE(articles::extract_section("1").written);
  EXPECT_EQ(read_file("temp.002"), "one\r\n");
  ASSERT_FALSE(articles::load_article_index().fatal());
  ASSERT_EQ(articles::article_count, 2);
  EXPECT_STREQ(articles::article_titles[1], "Tenth article\n");

  const ToolRun extracted = run_tool({"extract", "KESTRIAD.DAT", "COMPLETE"});
  EXPECT_EQ(extracted.status, 0);
  EXPECT_EQ(extracted.out, "|14Boards\xb0\xdb\nsecond line\n");

  const ToolRun listed = run_tool({"list", "KESTRIAD.DAT"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "  line  key                lines  lookup\n"
            "     2  COMPLETE               2  finds it\n"
            "     6  ROVEN_SETUP            3  finds it\n"
            "    11  1                      1  finds it\n"
            "    14  10                     1  finds it\n");
}

TEST_F(KestriadDat, StandardOutputThatCannotBeWrittenIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  write_file("KESTRIAD.DAT", "536\r\n@!A\r\nB\r\n@END\r\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "KESTRIAD.DAT"},
                                               {"verify", "KESTRIAD.DAT"},
                                               {"--help"},
                                               {"--version"}}) {
    SCOPED_TRACE(args[0]);
    const ToolRun run = testing_support::run_tool_at(tool_path().string(), args, "", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(holds(run.err, "cannot write to standard output")) << run.err;
  }
}

TEST_F(KestriadDat, VersionIsTheProjectsVersion) {
  const ToolRun run = run_tool({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("kestriad-dat ") + KESTRIAD_VERSION + "\n");
}

// -o never truncates, follows or removes what it finds: the new file goes beside it and
// is renamed into place only when whole.
TEST_F(KestriadDat, PackReplacesTheOutputWholeOrNotAtAll) {
  write_file("A.txt", std::string(4000, 'a') + "\n");
  write_file("notes", "my notes\n");
  std::filesystem::create_symlink("notes", "LINKED.DAT");
  ASSERT_EQ(run_tool({"pack", "A.txt", "-o", "LINKED.DAT"}).status, 0);
  EXPECT_FALSE(std::filesystem::is_symlink("LINKED.DAT"));
  EXPECT_EQ(read_file("notes"), "my notes\n");
  EXPECT_EQ(run_tool({"verify", "LINKED.DAT"}).status, 0);

  std::filesystem::create_directory("FOLDER.DAT");
  write_file("FOLDER.DAT/kept", "x");
  const ToolRun into_folder = run_tool({"pack", "A.txt", "-o", "FOLDER.DAT"});
  EXPECT_EQ(into_folder.status, 2);
  EXPECT_EQ(into_folder.err,
            "kestriad-dat: cannot write FOLDER.DAT: is a directory; nothing written\n");
  EXPECT_EQ(read_file("FOLDER.DAT/kept"), "x");

  // A write that falls short (the file size limit here, a full disk in life) leaves
  // last month's file as it was, and no new file beside it.
  write_file("OLD.DAT", "last month\n");
  const ToolRun short_write = testing_support::run_tool_at(
      tool_path().string(), {"pack", "A.txt", "-o", "OLD.DAT"}, "trap '' XFSZ; ulimit -f 2;");
  EXPECT_EQ(short_write.status, 2);
  EXPECT_TRUE(holds(short_write.err, "cannot write OLD.DAT")) << short_write.err;
  EXPECT_EQ(read_file("OLD.DAT"), "last month\n");
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".OLD.DAT")) << entry.path();
  }
}

// The file every oddity the readers accept: sources with CR LF ends, a section whose
// key a lookup of a later key finds, and a Ctrl-Z with bytes after it.
TEST_F(KestriadDat, UnpackThenPackGivesBackTheOddFileByteForByte) {
  write_file("AB.txt", "first\r\nsecond\r\n");
  write_file("A.txt", "third\r\n");
  write_file("TH.ans", "\x1b[1;33mart\r\n");
  ASSERT_EQ(run_tool({"pack", "AB.txt", "A.txt", "TH.ans", "-o", "ODD.DAT"}).status, 0);
  const std::string odd = read_file("ODD.DAT") + "\x1aSAUCE00 after the end\r\n\x01\xff";
  write_file("ODD.DAT", odd);
  ASSERT_EQ(run_tool({"verify", "ODD.DAT"}).status, 0);

  const ToolRun unpacked = run_tool({"unpack", "ODD.DAT", "-o", "out"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(read_file("out/AB.txt"), "first\nsecond\n");
  EXPECT_EQ(read_file("out/TH.ans"), "\x1b[1;33mart\n");
  EXPECT_EQ(read_file("out/after-ctrl-z.bin"), "SAUCE00 after the end\r\n\x01\xff");
  EXPECT_TRUE(holds(read_file("out/order.list"), "AB.txt\nA.txt\nTH.ans\ntail after-ctrl-z.bin\n"));
  ASSERT_EQ(run_tool({"pack", "out", "-o", "AGAIN.DAT"}).status, 0);
  EXPECT_EQ(read_file("AGAIN.DAT"), odd);
}

// The sample articles of data/articles, packed in the order of order.list.
class SampleArticles : public KestriadDat {
 protected:
  SampleArticles() {
    const std::filesystem::path folder =
        std::filesystem::path(KESTRIAD_SOURCE_DIR) / "data/articles";
    std::vector<std::string> args = {"pack"};
    std::ifstream order(folder / "order.list");
    for (std::string name; std::getline(order, name);) {
      if (!name.empty() && name[0] != '#') args.push_back((folder / name).string());
    }
    args.insert(args.end(), {"-o", "KESTRIAD.DAT"});
    packed = run_tool(args);
  }
  ToolRun packed;
};

TEST_F(SampleArticles, PackWithoutAWarningAndVerify) {
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.err, "");
  EXPECT_EQ(run_tool({"verify", "KESTRIAD.DAT"}).status, 0);
  EXPECT_FALSE(articles::verify_data_file().fatal());
  ASSERT_FALSE(articles::load_article_index().fatal());
  EXPECT_GE(articles::article_count, 12);
}

// Typed through the ANSI driver, each advertisement and internet page must leave the
// rows of the key prompt free and the cursor above them.
TEST_F(SampleArticles, TypedSectionsFitAboveTheKeyPrompt) {
  for (const char* key :
       {"TH", "QUILLFEN", "DICEHAVEN", "PX", "ZOVRA", "INTERNET", "WWW", "TELNET"}) {
    SCOPED_TRACE(key);
    console::reset_console();
    console::run_command("ansi");
    ASSERT_TRUE(articles::extract_section(key).written);
    ASSERT_GT(read_file("temp.002").size(), 200u);
    console::run_command("type temp.002");
    EXPECT_LE(console::cursor_row(), 23);
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(testing_support::row_trimmed(row), "") << row;
    int drawn = 0;
    for (const console::Cell& cell : console::screen().cells) drawn += cell.glyph != ' ';
    EXPECT_GT(drawn, 200);
  }
}

}  // namespace

namespace {

// A source as pack reads it: CR bytes dropped, a last line given its line end.
std::string as_packed(std::string source) {
  std::erase(source, '\r');
  if (!source.empty() && source.back() != '\n') source += '\n';
  return source;
}

TEST_F(SampleArticles, UnpackGivesTheFolderPackRebuildsItFrom) {
  ASSERT_EQ(packed.status, 0);
  ASSERT_EQ(run_tool({"unpack", "KESTRIAD.DAT", "-o", "month"}).status, 0);
  EXPECT_EQ(
      read_file("month/TH.ans"),
      as_packed(read_file(std::filesystem::path(KESTRIAD_SOURCE_DIR) / "data/articles/TH.ans")));
  EXPECT_TRUE(std::filesystem::exists("month/COMPLETE.txt"));
  ASSERT_EQ(run_tool({"pack", "month", "-o", "AGAIN.DAT"}).status, 0);
  EXPECT_EQ(read_file("AGAIN.DAT"), read_file("KESTRIAD.DAT"));

  // A folder with something in it is written into only when asked.
  const ToolRun again = run_tool({"unpack", "KESTRIAD.DAT", "-o", "month"});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err,
            "kestriad-dat: month is not empty (--force writes into it); nothing written\n");
  write_file("month/mine.txt", "kept");
  write_file("month/TH.ans", "edited");
  // A place that cannot take its file (order.list, written last) refuses the whole write.
  std::filesystem::remove("month/order.list");
  std::filesystem::create_directory("month/order.list");
  EXPECT_EQ(run_tool({"unpack", "KESTRIAD.DAT", "-o", "month", "--force"}).status, 2);
  EXPECT_EQ(read_file("month/TH.ans"), "edited");
  std::filesystem::remove("month/order.list");
  ASSERT_EQ(run_tool({"unpack", "KESTRIAD.DAT", "-o", "month", "--force"}).status, 0);
  EXPECT_EQ(read_file("month/mine.txt"), "kept");
  EXPECT_EQ(
      read_file("month/TH.ans"),
      as_packed(read_file(std::filesystem::path(KESTRIAD_SOURCE_DIR) / "data/articles/TH.ans")));
}

}  // namespace
