// kestriad-dat unpack: every file the program reads comes back from pack of the folder
// it writes, and a folder that is there already is replaced whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "features/articles/data_file.h"
#include "support/headless.h"
#include "support/tool_run.h"
#include "unit/tools/kestriad_dat_support.h"

namespace {

using testing_support::read_file;
using testing_support::ToolRun;
using testing_support::write_file;

using kestriad_dat_testing::run_tool;
using testing_support::holds;

// The content after a checksum line that the program's check accepts.
std::string sound_file(const std::string& content) {
  std::string read;
  for (char c : content.substr(0, content.find('\x1a'))) {
    if (c != '\r') read += c;
  }
  return std::to_string(articles::checksum_for(articles::content_sum(read))) + "\r\n" + content;
}

// Every entry under folder with its bytes and mode.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    entries[entry.path().string()] = std::to_string(status.st_mode) + ":" +
                                     (entry.is_regular_file() ? read_file(entry.path()) : "");
  }
  return entries;
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct OddFile {
  const char* name;
  std::string content;  // after line 1
  const char* kept;     // a file of the folder, and its bytes; none when empty
  std::string kept_bytes;
};

TEST(KestriadDatUnpack, EveryOddityThePackedFileHoldsComesBack) {
  testing_support::ScratchDirectory dir;
  const OddFile cases[] = {
      {"text before the first section", "notes of the editor\r\n@!A\r\nbody\r\n@END\r\n",
       "text-1.raw", "notes of the editor\r\n"},
      {"text around the start marker", "== @!COMPLETE ==\r\nboards\r\n@END\r\n", "COMPLETE.start",
       "== @!COMPLETE ==\n"},
      {"a key starting with #", "@!#1\r\nhash\r\n@END\r\n", "#1.txt", "hash\n"},
      {"a key starting with --", "@!--X\r\ndash\r\n@END\r\n", "--X.txt", "dash\n"},
      {"text between sections", "@!A\r\n@END\r\nstray\r\n@!B\r\nb\r\n@END\r\n", "text-1.raw",
       "stray\r\n"},
      {"LF line ends", "@!A\nx\n@END\n", "text-1.raw", "@!A\nx\n@END\n"},
      {"a CR inside a line", "@!A\r\nx\ry\r\n@END\r\n", "text-1.raw", "@!A\r\nx\ry\r\n@END\r\n"},
      {"no end line", "@!A\r\nx\r\n", "text-1.raw", "@!A\r\nx\r\n"},
      {"a key twice", "@!A\r\none\r\n@END\r\n@!A\r\ntwo\r\n@END\r\n", "again-2/A.txt", "two\n"},
      {"a key that names a path", "@!..x/y\r\n@END\r\n", "text-1.raw", "@!..x/y\r\n@END\r\n"},
      {"no line end at the end", "@!A\r\n@END\r\nlast", "text-1.raw", "last"},
      {"bytes after a Ctrl-Z", "@!TH\r\nart\r\n@END\r\n\x1aSAUCE00\r\n\x01\xff", "after-ctrl-z.bin",
       "SAUCE00\r\n\x01\xff"},
  };
  for (const OddFile& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("out");
    const std::string file = sound_file(c.content);
    write_file("IN.DAT", file);
    const ToolRun unpacked = run_tool({"unpack", "IN.DAT", "-o", "out"});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_FALSE(holds(unpacked.err, "line 1")) << unpacked.err;
    EXPECT_EQ(read_file(std::filesystem::path("out") / c.kept), c.kept_bytes);
    const ToolRun packed = run_tool({"pack", "out", "-o", "AGAIN.DAT"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(read_file("AGAIN.DAT"), file);
  }
}

// In a long section a line pack would not write, far from the section's start and
// wherever it stands among the bytes, makes the whole section text, kept as it is; the
// same section without it comes back as a source.
TEST(KestriadDatUnpack, ALongSectionWithOneOddLineIsKeptAsText) {
  testing_support::ScratchDirectory dir;
  std::string body;
  for (int k = 0; k < 300; ++k) body += "line " + std::to_string(k) + " of the body text\r\n";
  const char* const odd_lines[] = {"bare line feed\n", "a CR\rinside\r\n", "two CRs\r\r\n", ""};
  for (const char* odd : odd_lines) {
    for (const std::size_t line : {std::size_t{3}, std::size_t{150}, std::size_t{299}}) {
      SCOPED_TRACE(testing::Message() << '"' << odd << "\" at line " << line);
      std::filesystem::remove_all("out");
      std::string section = body;
      std::size_t at = 0;
      for (std::size_t k = 0; k < line; ++k) at = section.find('\n', at) + 1;
      section.insert(at, odd);
      const std::string content = "@!A\r\n" + section + "@END\r\n";
      const std::string file = sound_file(content);
      write_file("IN.DAT", file);
      const ToolRun unpacked = run_tool({"unpack", "IN.DAT", "-o", "out"});
      ASSERT_EQ(unpacked.status, 0) << unpacked.err;
      if (*odd == '\0') {
        std::string source;
        for (char c : section) {
          if (c != '\r') source += c;
        }
        EXPECT_EQ(read_file("out/A.txt"), source);
      } else {
        EXPECT_EQ(read_file("out/text-1.raw"), content);
        EXPECT_FALSE(std::filesystem::exists("out/A.txt"));
      }
      const ToolRun packed = run_tool({"pack", "out", "-o", "AGAIN.DAT"});
      ASSERT_EQ(packed.status, 0) << packed.err;
      EXPECT_EQ(read_file("AGAIN.DAT"), file);
    }
  }
}

// Line 1 is the one part pack writes its own way: the sections come back the same.
TEST(KestriadDatUnpack, ALineOneOfItsOwnComesBackAsTheChecksumLine) {
  testing_support::ScratchDirectory dir;
  const std::string content = "@!A\r\none\r\n@END\r\n";
  write_file("IN.DAT", "  +" + sound_file(content).substr(0, sound_file(content).find('\r')) +
                           " edition of May\r\n" + content);
  const ToolRun unpacked = run_tool({"unpack", "IN.DAT", "-o", "out"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_TRUE(holds(unpacked.err, "IN.DAT: 1: line 1 is not the checksum line pack writes"))
      << unpacked.err;
  ASSERT_EQ(run_tool({"pack", "out", "-o", "AGAIN.DAT"}).status, 0);
  EXPECT_EQ(read_file("AGAIN.DAT"), sound_file(content));
  EXPECT_EQ(run_tool({"extract", "IN.DAT", "A"}).out, run_tool({"extract", "AGAIN.DAT", "A"}).out);
}

// With --force the new folder is built beside the old and swapped in whole: a failure
// at any point leaves the old folder exactly as it was, and a success keeps its other
// files.
TEST(KestriadDatUnpack, ForceReplacesTheFolderWholeOrNotAtAll) {
  testing_support::ScratchDirectory dir;
  write_file("IN.DAT", sound_file("@!A\r\nnew\r\n@END\r\n@!TH\r\nart\r\n@END\r\n"));
  for (const char* output : {"tool.out", "tool.err"}) write_file(output, "");
  const auto old_folder = [] {
    std::filesystem::remove_all("month");
    std::filesystem::create_directories("month/drafts");
    write_file("month/A.txt", "old\n");
    write_file("month/mine.txt", "kept\n");
    write_file("month/drafts/next.txt", "draft\n");
  };
  struct Refusal {
    const char* name;
    std::string place;  // made a folder with a file in it, where unpack writes a file
    bool immutable;     // month/mine.txt cannot be linked into the new folder
  };
  const bool can_make_immutable = std::system("touch probe && chattr +i probe 2>/dev/null") == 0;
  std::system("chattr -i probe 2>/dev/null; rm -f probe");
  for (const Refusal& r : {Refusal{"a folder where order.list goes", "month/order.list", false},
                           Refusal{"a folder where a source goes", "month/TH.ans", false},
                           Refusal{"a file that cannot be kept", "", true}}) {
    SCOPED_TRACE(r.name);
    if (r.immutable && !can_make_immutable) continue;  // said at the end
    old_folder();
    if (!r.place.empty()) {
      std::filesystem::create_directory(r.place);
      write_file(r.place + "/inside", "x");
    }
    if (r.immutable) {
      ASSERT_EQ(std::system("chattr +i month/mine.txt"), 0);
    }
    const auto before = snapshot("month");
    const auto beside_before = names_in(".");
    const ToolRun run = run_tool({"unpack", "IN.DAT", "-o", "month", "--force"});
    if (r.immutable) std::system("chattr -i month/mine.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(holds(run.err, "; nothing written\n")) << run.err;
    EXPECT_EQ(snapshot("month"), before);
    EXPECT_EQ(names_in("."), beside_before);
  }
  old_folder();
  chmod("month", 0750);
  const ToolRun run = run_tool({"unpack", "IN.DAT", "-o", "month", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file("month/A.txt"), "new\n");
  EXPECT_EQ(read_file("month/TH.ans"), "art\n");
  EXPECT_EQ(read_file("month/mine.txt"), "kept\n");
  EXPECT_EQ(read_file("month/drafts/next.txt"), "draft\n");
  struct stat status {};
  stat("month", &status);
  EXPECT_EQ(status.st_mode & 07777, 0750u);
  EXPECT_EQ(names_in("."), (std::set<std::string>{"IN.DAT", "month", "tool.err", "tool.out"}));

  // A folder unpack makes gets the mode the umask gives.
  ASSERT_EQ(run_tool({"unpack", "IN.DAT", "-o", "fresh"}, "umask 022;").status, 0);
  stat("fresh", &status);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  if (!can_make_immutable) {
    GTEST_SKIP() << "all but the file that cannot be kept: chattr +i does not work here (needs "
                    "root on ext2/3/4 or similar)";
  }
}

// unpack holds a block of the file, never the file: on a file four times the bound its
// peak resident size stays under the bound. (A child's peak counts what it held before
// its exec, a copy of this process: nothing large is held here when it starts.)
TEST(KestriadDatUnpack, HoldsNoMoreThanABlockWhateverTheFilesSize) {
  testing_support::ScratchDirectory dir;
  constexpr long bound_kib = 32 * 1024;
  {
    std::string lines;
    for (int n = 0; lines.size() < (1u << 20); ++n) {
      lines += "line " + std::to_string(n) + " of an article about boards and modems\n";
    }
    std::ofstream out("COMPLETE.txt", std::ios::binary);
    for (std::size_t written = 0; written < 4 * bound_kib * 1024u; written += lines.size()) {
      out << lines;
    }
  }
  ASSERT_EQ(run_tool({"pack", "COMPLETE.txt", "-o", "BIG.DAT"}).status, 0);
  const pid_t child = fork();
  if (child == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDERR_FILENO);
    execl(KESTRIAD_DAT_PATH, KESTRIAD_DAT_PATH, "unpack", "BIG.DAT", "-o", "out", nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#ifndef KESTRIAD_SANITIZED
  // A sanitizer's shadow memory and its quarantine of freed blocks, in this process and
  // in the tool, are no measure of what the tool itself holds.
  EXPECT_LT(usage.ru_maxrss, bound_kib);
#endif
  EXPECT_EQ(std::filesystem::file_size("out/COMPLETE.txt"),
            std::filesystem::file_size("COMPLETE.txt"));
}

}  // namespace
