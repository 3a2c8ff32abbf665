// What the two tools make of their command lines alike: -h and -V, a long option cut
// short, "--" before a word that looks like an option, and a refusal that says the one
// thing wrong and where the help is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/tool_run.h"

namespace {

using testing_support::ToolRun;

// The name is what the tool calls itself in its output; the path is where the build put it.
struct Tool {
  const char* name;
  const char* path;
};
const Tool tools_run[] = {{"kestriad-dat", KESTRIAD_DAT_PATH}, {"kestriad-bbs", KESTRIAD_BBS_PATH}};

TEST(ToolCommandLine, ShortAndCutShortFormsAskForTheHelpAndTheVersion) {
  testing_support::ScratchDirectory dir;
  for (const Tool& tool : tools_run) {
    SCOPED_TRACE(tool.name);
    // The full spellings are run first and serve as the measure: each shorter form must print
    // exactly the same bytes, so the help's wording can change without touching this test.
    const ToolRun help = testing_support::run_tool_at(tool.path, {"--help"});
    const ToolRun version = testing_support::run_tool_at(tool.path, {"--version"});
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(version.out, std::string(tool.name) + " " KESTRIAD_VERSION "\n");
    // After a command too, and before a word that would be refused later.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"},
                                                 {"--h"},
                                                 {"--hel"},
                                                 {"help"},
                                                 {"list", "--help"},
                                                 {"check", "-h", "--nothing"}}) {
      const ToolRun run = testing_support::run_tool_at(tool.path, args);
      EXPECT_EQ(run.status, 0) << args.back();
      EXPECT_EQ(run.out, help.out) << args.back();
    }
    // With -V before -h the version is printed: the first of the two decides.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-V"}, {"--v"}, {"--versio"}, {"-V", "-h"}}) {
      const ToolRun run = testing_support::run_tool_at(tool.path, args);
      EXPECT_EQ(run.status, 0) << args.back();
      EXPECT_EQ(run.out, version.out) << args.back();
    }
  }
}

TEST(ToolCommandLine, ARefusalIsTheOneThingWrongAndAPointerToTheHelp) {
  testing_support::ScratchDirectory dir;
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    std::string first_line;
  };
  // None of the files named here is created, so each message must come from reading the command
  // line, before any input is opened. A cut option is reported under its full name when it is
  // known (--o as --output), and as typed when it is not (--x).
  const Case cases[] = {
      {KESTRIAD_DAT_PATH, {"squash"}, "kestriad-dat: unknown command squash"},
      {KESTRIAD_DAT_PATH, {"pack", "A.txt"}, "kestriad-dat: pack needs -o KESTRIAD.DAT"},
      {KESTRIAD_DAT_PATH, {"unpack", "X", "--o"}, "kestriad-dat: --output needs a value"},
      {KESTRIAD_DAT_PATH, {"list", "X", "--x"}, "kestriad-dat: unknown option --x"},
      {KESTRIAD_BBS_PATH, {"squash"}, "kestriad-bbs: unknown command squash"},
      {KESTRIAD_BBS_PATH, {"search"}, "kestriad-bbs: search takes one input file"},
      {KESTRIAD_BBS_PATH, {"to-csv", "a", "--colour"}, "kestriad-bbs: unknown option --colour"},
      {KESTRIAD_BBS_PATH,
       {"export", "a", "--a"},
       "kestriad-bbs: option '--a' is ambiguous; possibilities: '--adult' '--all'"},
      // "--" ended the options: the word after it is the command, whatever it looks like.
      {KESTRIAD_BBS_PATH, {"--", "--help"}, "kestriad-bbs: unknown command --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ToolRun run = testing_support::run_tool_at(c.tool, c.args);
    EXPECT_EQ(run.status, 2);
    // The tool's name is the text up to the first colon; the ambiguous option's message has a
    // second colon further on, which must not count.
    const std::string name = c.first_line.substr(0, c.first_line.find(':'));
    // The whole of the error output is compared, so a second complaint or a stray warning would
    // fail the test. Standard output stays empty, which keeps a refusal out of a pipe or a
    // redirected file.
    EXPECT_EQ(run.err, c.first_line + "\nTry '" + name + " --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

// A long option cut short is the option itself, with its value either way.
TEST(ToolCommandLine, ALongOptionCutShortIsThatOption) {
  // The relative names below are files in this scratch directory.
  testing_support::ScratchDirectory dir;
  testing_support::write_file("A.txt", "a\n");
  ASSERT_EQ(
      testing_support::run_tool_at(KESTRIAD_DAT_PATH, {"pack", "A.txt", "--out=ONE.DAT"}).status,
      0);
  ASSERT_EQ(
      testing_support::run_tool_at(KESTRIAD_DAT_PATH, {"pack", "A.txt", "-o", "TWO.DAT"}).status,
      0);
  // The same bytes from --out=ONE.DAT and -o TWO.DAT show that the value is read alike after an
  // equals sign and as a word of its own.
  EXPECT_EQ(testing_support::read_file("ONE.DAT"), testing_support::read_file("TWO.DAT"));
  ASSERT_EQ(
      testing_support::run_tool_at(KESTRIAD_DAT_PATH, {"unpack", "ONE.DAT", "--ou", "dir"}).status,
      0);
  // The folder now holds a file before the second unpack, which is the one run with --f.
  testing_support::write_file("dir/extra", "");
  EXPECT_EQ(
      testing_support::run_tool_at(KESTRIAD_DAT_PATH, {"unpack", "ONE.DAT", "-o", "dir", "--f"})
          .status,
      0);
  std::filesystem::copy_file(KESTRIAD_SAMPLE_DIR "/bbs.dat", "LIST.DAT");
  // The full spelling gives the output to compare with. The cut one mixes both ways of giving a
  // value, and needs --al because --a would also fit --adult.
  const ToolRun whole = testing_support::run_tool_at(
      KESTRIAD_BBS_PATH, {"export", "LIST.DAT", "--format", "phones", "--all"});
  const ToolRun cut = testing_support::run_tool_at(KESTRIAD_BBS_PATH,
                                                   {"export", "LIST.DAT", "--form=phones", "--al"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  // Without this, two runs that print nothing would count as equal.
  EXPECT_FALSE(whole.out.empty());
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.out, whole.out);
}

}  // namespace
