// kestriad-dat's command line and names: the usage, the help and the man page's
// synopsis as one text, the bad arguments, and names that a file system or a terminal
// would take otherwise than they stand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/tool_run.h"
#include "unit/tools/kestriad_dat_support.h"

namespace {

using testing_support::read_file;
using testing_support::ToolRun;
using testing_support::write_file;

using kestriad_dat_testing::run_tool;
using testing_support::holds;

// The lines of text between the line holding from and the next line that starts a
// heading, each with its leading blanks taken off.
std::vector<std::string> lines_between(const std::string& text, const std::string& from,
                                       const std::string& heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (std::size_t at = 0; at < text.size();) {
    // The last line may lack a newline: find then gives npos, which is cut to the text's size, and
    // at moves past the end and stops the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The heading is looked for before the blanks are taken off, so an indented line that begins
    // with the same letter does not end the section. inside is set last, which keeps the from line
    // itself out of the result.
    if (inside && line.starts_with(heading)) break;
    if (inside && !line.empty()) lines.push_back(line.substr(line.find_first_not_of(' ')));
    inside = inside || line == from;
  }
  return lines;
}

// The usage lines that open --help are the man page's synopsis.
TEST(KestriadDatArguments, UsageHelpAndManPageSynopsisAreOneText) {
  testing_support::ScratchDirectory dir;
  const ToolRun help = run_tool({"--help"});
  EXPECT_EQ(help.status, 0);
  // Keeps everything up to the first blank line, with the newline that ends the last usage line.
  const std::string usage = help.out.substr(0, help.out.find("\n\n") + 1);
  ASSERT_TRUE(usage.starts_with("usage: kestriad-dat pack ")) << help.out;
  for (const char* word : {"unpack KESTRIAD.DAT -o FOLDER [--force]", "pack FOLDER -o",
                           "-o FILE, --output FILE", "--force\n", "--\n"}) {
    EXPECT_TRUE(holds(help.out, word)) << word;
  }
  // The added newline makes an empty first line, which matches the empty from, so collecting
  // starts at the first usage line. No line begins with the \x01 byte, so it runs to the end of
  // the text.
  std::vector<std::string> usage_lines = lines_between("\n" + usage, "", "\x01");
  usage_lines.front().erase(0, std::string("usage: ").size());
  const std::string page = std::string(KESTRIAD_SOURCE_DIR) + "/man/kestriad-dat.1";
  // mandoc prints bold and underlined letters as a character, a backspace and the letter, and sed
  // removes the first two of each. The status is that of sed, the last command of the pipe, so a
  // page that mandoc fails to print shows up as a wrong synopsis in the final comparison.
  ASSERT_EQ(std::system(("mandoc -T ascii " + testing_support::shell_quoted(page) +
                         " | sed 's/.\\x08//g' >page.txt")
                            .c_str()),
            0);
  // "D" is enough to stop at DESCRIPTION, because headings start in the first column and the
  // synopsis lines are indented.
  std::vector<std::string> synopsis = lines_between(read_file("page.txt"), "SYNOPSIS", "D");
  for (std::string& line : synopsis) {
    // mandoc sets two blanks after the "..." that ends a word.
    if (const std::size_t at = line.find("...  "); at != std::string::npos) line.erase(at + 3, 1);
  }
  EXPECT_EQ(synopsis, usage_lines);
}

// An option's value after "=" is the same as the next word.
TEST(KestriadDatArguments, ALongOptionsValueMayFollowAnEqualsSign) {
  testing_support::ScratchDirectory dir;
  write_file("A.txt", "a\n");
  // The third form also puts the option before the source and ends the options with "--". All
  // three must write the same bytes, whatever the output is called.
  for (const auto& args : {std::vector<std::string>{"pack", "A.txt", "--output=ONE.DAT"},
                           {"pack", "A.txt", "--output", "TWO.DAT"},
                           {"pack", "-o", "THREE.DAT", "--", "A.txt"}}) {
    ASSERT_EQ(run_tool(args).status, 0) << args.back();
  }
  EXPECT_EQ(read_file("ONE.DAT"), read_file("TWO.DAT"));
  EXPECT_EQ(read_file("ONE.DAT"), read_file("THREE.DAT"));
  ASSERT_EQ(run_tool({"unpack", "ONE.DAT", "--output=out"}).status, 0);
  EXPECT_EQ(read_file("out/A.txt"), "a\n");
}

TEST(KestriadDatArguments, ErrorsAndBadArguments) {
  testing_support::ScratchDirectory dir;
  write_file("A.txt", "a\n");
  // The text is in two pieces because a hex escape takes in all the hex digits that follow it:
  // written as one, the "af" of "after" would become part of the escape.
  write_file("Z.txt",
             "before\x1a"
             "after\n");
  write_file(".txt", "no key\n");
  write_file("KESTRIAD.DAT", "536\r\n@!A\r\nB\r\n@END\r\n");
  std::filesystem::create_directories("outside/empty");
  write_file("outside/order.list", "# a comment\n\n../A.txt\n");
  // Status 2 is for a command that could not be carried out, and 1 is for an extract that ran but
  // found no such section. After "--" the word --A is a key to look for, not an unknown option. -o
  // and --output are one option, so giving both is giving it twice.
  const std::vector<testing_support::ToolRefusal> refusals = {
      {{}, 2, "kestriad-dat: no command given"},
      {{"squash"}, 2, "kestriad-dat: unknown command squash"},
      {{"pack", "A.txt"}, 2, "kestriad-dat: pack needs -o KESTRIAD.DAT"},
      {{"pack", "-o", "OUT.DAT"}, 2, "kestriad-dat: pack needs at least one source"},
      {{"pack", "A.txt", "-o"}, 2, "kestriad-dat: -o needs a file name"},
      {{"pack", "A.txt", "-o", "X", "-o", "Y"}, 2, "kestriad-dat: -o given twice"},
      {{"pack", "missing.txt", "-o", "OUT.DAT"},
       2,
       "kestriad-dat: cannot read missing.txt: No such file or directory; nothing written"},
      {{"pack", "Z.txt", "-o", "OUT.DAT"},
       2,
       "kestriad-dat: Z.txt:1: a Ctrl-Z byte, where the program stops reading; nothing written"},
      {{"pack", ".txt", "-o", "OUT.DAT"},
       2,
       "kestriad-dat: .txt: the file name gives no key (the key is the name up to its first "
       "dot); nothing written"},
      {{"pack", "outside", "-o", "OUT.DAT"},
       2,
       "kestriad-dat: outside/order.list:3: \"../A.txt\" is no file name inside the folder; "
       "nothing written"},
      {{"pack", "outside/empty", "-o", "OUT.DAT"},
       2,
       "kestriad-dat: cannot read outside/empty/order.list: No such file or directory; nothing "
       "written"},
      {{"unpack", "KESTRIAD.DAT"}, 2, "kestriad-dat: unpack needs -o FOLDER"},
      {{"list", "KESTRIAD.DAT", "--force"}, 2, "kestriad-dat: --force does not apply to list"},
      {{"verify"}, 2, "kestriad-dat: verify takes one file"},
      {{"verify", "missing.dat"},
       2,
       "kestriad-dat: cannot read missing.dat: No such file or directory"},
      {{"verify", "."}, 2, "kestriad-dat: cannot read .: is a directory"},
      {{"verify", "KESTRIAD.DAT", "-o", "X"},
       2,
       "kestriad-dat: verify writes no file; -o does not apply"},
      {{"list", "missing.dat"},
       2,
       "kestriad-dat: cannot read missing.dat: No such file or directory"},
      {{"extract", "KESTRIAD.DAT"}, 2, "kestriad-dat: extract takes a file and a key"},
      {{"extract", "KESTRIAD.DAT", "NONE"}, 1, "kestriad-dat: no section \"NONE\" in KESTRIAD.DAT"},
      {{"extract", "KESTRIAD.DAT", "--", "--A"},
       1,
       "kestriad-dat: no section \"--A\" in KESTRIAD.DAT"},
      {{"pack", "A.txt", "-o", "X", "--output=Y"}, 2, "kestriad-dat: -o given twice"},
      {{"unpack", "KESTRIAD.DAT", "--output"}, 2, "kestriad-dat: --output needs a value"},
      {{"unpack", "KESTRIAD.DAT", "-o", ".", "--force"},
       2,
       "kestriad-dat: .: name the folder by its own name (not . or ..); nothing written"},
      {{"unpack", "KESTRIAD.DAT", "-o", "outside/..", "--force"},
       2,
       "kestriad-dat: outside/..: name the folder by its own name (not . or ..); nothing "
       "written"},
      {{"unpack", "KESTRIAD.DAT", "-o", "X", "--force=yes"},
       2,
       "kestriad-dat: --force takes no value"},
  };
  testing_support::expect_refusals(refusals, [](const auto& args) { return run_tool(args); });
  // The refused pack runs that get as far as reading sources all name OUT.DAT, so this one check
  // covers them.
  EXPECT_FALSE(std::filesystem::exists("OUT.DAT"));
}

// Names a file system or a terminal would take otherwise than they stand, and writes
// that fail: each is refused or done with the reason named, and no byte of a name
// reaches the terminal as it is.
TEST(KestriadDatArguments, NamesAndFailedWrites) {
  testing_support::ScratchDirectory dir;
  write_file("A.txt", "a\n");
  std::filesystem::create_directory("src");
  write_file("src/A.txt", "a\n");
  write_file("src/order.list", std::string("A.txt\nB\0.txt\n", 14));
  write_file("MAC.txt", "one\rtwo\rthree\r");
  write_file("OLD.DAT", "last month\n");
  // Large enough that both packing it and unpacking it go over the file size limit set in the
  // cases below.
  write_file("BIG.txt", std::string(8192, 'x') + "\n");
  const std::string long_name(255, 'L');
  const std::string escape_folder = "d\x1b]0;x\x07";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string prefix;  // shell text run first (a file size limit)
    int status;
    std::string err;  // a line standard error holds
  };
  // The order counts: the unpack into a 250-byte folder name reads the file that the 255-byte pack
  // case wrote. An empty err matches whatever standard error holds, so those cases are judged by
  // their status.
  const Case cases[] = {
      {"a NUL in an order.list line",
       {"pack", "src", "-o", "OUT.DAT"},
       "",
       2,
       "kestriad-dat: src/order.list:2: a NUL byte in a name; nothing written"},
      {"an ESC in a path",
       {"pack", escape_folder + "/A.txt", "-o", "OUT.DAT"},
       "",
       2,
       "kestriad-dat: cannot read d\\x1b]0;x\\x07/A.txt: No such file or directory; nothing "
       "written"},
      {"an output name of 255 bytes", {"pack", "A.txt", "-o", long_name}, "", 0, ""},
      {"an output name of 247 bytes", {"pack", "A.txt", "-o", long_name.substr(0, 247)}, "", 0, ""},
      {"a folder name of 250 bytes",
       {"unpack", long_name, "-o", long_name.substr(0, 250)},
       "",
       0,
       ""},
      {"a file size limit on pack",
       {"pack", "BIG.txt", "-o", "OLD.DAT"},
       "trap '' XFSZ; ulimit -f 4;",
       2,
       "kestriad-dat: cannot write OLD.DAT: File too large; nothing written"},
      {"a file size limit on unpack",
       {"unpack", "BIG.DAT", "-o", "month"},
       "trap '' XFSZ; ulimit -f 4;",
       2,
       ": File too large; nothing written"},
      {"CR-only line ends",
       {"pack", "MAC.txt", "-o", "MAC.DAT"},
       "",
       0,
       "kestriad-dat: warning: MAC.txt: 2 CR bytes without a line feed after them: the program "
       "drops them, so the lines they end run together"},
  };
  // Packed here without a limit, so that in the limited unpack case it is the writing of the
  // folder that fails and not the making of its input.
  ASSERT_EQ(run_tool({"pack", "BIG.txt", "-o", "BIG.DAT"}).status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = run_tool(c.args, c.prefix);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(holds(run.err, c.err)) << run.err;
    // Checked for every case, so an ESC byte from a name must not reach standard error even where
    // the expected line does not mention it.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  }
  // These look at what the runs left. The failed pack kept the old file, the failed unpack made no
  // folder, and the CR-only source lost its line ends but none of its letters.
  EXPECT_EQ(read_file("OLD.DAT"), "last month\n");
  EXPECT_EQ(run_tool({"verify", long_name.substr(0, 247)}).status, 0);
  EXPECT_EQ(read_file(long_name.substr(0, 250) + "/A.txt"), "a\n");
  EXPECT_FALSE(std::filesystem::exists("month"));
  EXPECT_EQ(run_tool({"extract", "MAC.DAT", "MAC"}).out, "onetwothree\n");
  // The test makes no dot files of its own, so one found here would be a temporary file that a run
  // left behind.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

// A disk that fills up in the middle of the write: the reason is the system's, the old
// file stays, and the new one beside it is gone. A small file system of its own needs
// root; elsewhere the file size limit above stands in for it.
TEST(KestriadDatArguments, AFullDiskIsNamedAndLeavesTheOldFile) {
  testing_support::ScratchDirectory dir;
  std::filesystem::create_directory("tiny");
  // The user is checked first, so mount is tried only as root. The files are written after it,
  // since a mount hides what the folder held before.
  if (geteuid() != 0 || std::system("mount -t tmpfs -o size=16k tmpfs tiny 2>/dev/null") != 0) {
    GTEST_SKIP() << "a 16 KiB file system needs root and mount(8)";
  }
  // Its destructor unmounts however the test ends, a failed assertion included. It is declared
  // after dir and so is destroyed first, which frees the folder before the scratch directory goes.
  // It also comes after the skip, where there is nothing to unmount.
  struct Unmount {
    ~Unmount() { std::system("umount tiny"); }
  } unmount;
  write_file("tiny/OLD.DAT", "last month\n");
  // Four times the size of the small file system, but kept outside it, so reading the source works
  // and only the output runs out of space.
  write_file("BIG.txt", std::string(64 * 1024, 'x') + "\n");
  const ToolRun run = run_tool({"pack", "BIG.txt", "-o", "tiny/OLD.DAT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "kestriad-dat: cannot write tiny/OLD.DAT: No space left on device; nothing written\n");
  EXPECT_EQ(read_file("tiny/OLD.DAT"), "last month\n");
  // Exactly one entry may be left, the old file, so a half-written new one under any name would
  // fail this.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("tiny"), {}), 1);
}

}  // namespace
