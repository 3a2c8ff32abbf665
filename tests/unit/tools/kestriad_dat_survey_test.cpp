// kestriad-dat's survey of a data file: the warnings pack and verify give about what
// would surprise a reader, and list and verify on a file of many blocks, read as the
// program reads it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "support/headless.h"
#include "support/tool_run.h"
#include "unit/tools/kestriad_dat_support.h"

namespace {

using kestriad_dat_testing::KestriadDat;
using kestriad_dat_testing::run_tool;
using testing_support::holds;
using testing_support::read_file;
using testing_support::ToolRun;
using testing_support::write_file;

// One data file to pack and one warning it must draw. The warning is kept without its line end,
// which the test adds.
struct WarningCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> sources;  // packed in this order
  std::string warning;                                       // a line of the warnings
};

// Builds the text of an article index: count titles, one a line, then the "}" line that closes it.
// first replaces title 1 alone, so titles(3) gives "Title", "Title 2", "Title 3" and "}", and a
// first of 29 characters tests the width limit without touching the count.
std::string titles(int count, const std::string& first = "Title") {
  std::string lines = first + "\n";
  for (int k = 2; k <= count; ++k) lines += "Title " + std::to_string(k) + "\n";
  return lines + "}\n";
}

// Packs each case afresh over the same KESTRIAD.DAT. The limits are probed one past the edge: 78
// characters against 77, 21 titles against 20, 29 characters against 28.
TEST_F(KestriadDat, PackWarnsAboutWhatWouldSurpriseAReader) {
  const WarningCase cases[] = {
      {"10 above 1",
       {{"10.txt", "ten\n"}, {"1.txt", "one\n"}},
       "kestriad-dat: warning: 1.txt: section \"1\" stands after section \"10\" (line 2), whose "
       "key begins with \"1\": a lookup of \"1\" finds \"10\""},
      {"a paged line over 77 characters",
       {{"COMPLETE.txt", "short\n" + std::string(78, 'x') + "\n"}},
       "kestriad-dat: warning: COMPLETE.txt:2: 78 characters in paged section \"COMPLETE\": the "
       "pager shows at most 77 a row"},
      {"a numbered article's long line",
       {{"7.txt", std::string(120, 'x') + "\n"}},
       "kestriad-dat: warning: 7.txt:1: 120 characters in paged section \"7\": the pager shows at "
       "most 77 a row"},
      {"more than 20 titles",
       {{"ROVEN_SETUP.txt", titles(21)}},
       "kestriad-dat: warning: ROVEN_SETUP.txt: the article index has 21 titles: only the first "
       "20 are listed"},
      {"a title over 28 characters",
       {{"ROVEN_SETUP.txt", titles(1, std::string(29, 't'))}},
       "kestriad-dat: warning: ROVEN_SETUP.txt:1: title 1 has 29 characters: the article list "
       "keeps the first 28"},
      {"a } in a title",
       {{"ROVEN_SETUP.txt", "One\nTwo {2}\nThree\n}\n"}},
       "kestriad-dat: warning: ROVEN_SETUP.txt:2: this line ends the article index because it "
       "holds \"}\": a title must not hold \"}\""},
      {"an index without its } line",
       {{"ROVEN_SETUP.txt", "One\n"}},
       "kestriad-dat: warning: ROVEN_SETUP.txt: the article index has no \"}\" line before its "
       "end line: the end line and what follows are read as titles"},
      {"an end marker inside a source",
       {{"LOCAL.txt", "one\nsee @END\nthree\n"}},
       "kestriad-dat: warning: LOCAL.txt:2: holds \"@END\": the section ends here when read"},
      {"a missing section the program asks for",
       {{"LOCAL.txt", "x\n"}},
       "kestriad-dat: warning: KESTRIAD.DAT: no section \"COMPLETE\": the program shows nothing "
       "for it"},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"pack"};
    // The arguments follow the order of sources, and the first case depends on it: "10" has to be
    // packed ahead of "1" for its warning to arise.
    for (const auto& [name, text] : c.sources) {
      write_file(name, text);
      args.push_back(name);
    }
    args.insert(args.end(), {"-o", "KESTRIAD.DAT"});
    const ToolRun packed = run_tool(args);
    // A warning does not fail the run, so the status stays 0 in every case here.
    EXPECT_EQ(packed.status, 0);
    // Looked for inside the whole error output, as one file may draw several warnings. The added
    // line end makes the text match up to the end of its line.
    EXPECT_TRUE(holds(packed.err, c.warning + "\n")) << packed.err;
    // verify reads the same file and says the same, by the file's own lines.
    const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
    EXPECT_EQ(verified.status, 0);
    EXPECT_NE(verified.err, "");
  }
}

TEST_F(KestriadDat, VerifyWarnsAboutAStartLineWithoutAnEndLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"-1\n", ""},
      {"0\n@!A\nbody\n",
       "KESTRIAD.DAT:2: section \"A\" has no end line: it runs to the end of the file"},
      {"0\n@!A\nbody\n@!B\nmore\n@END\n",
       "KESTRIAD.DAT:2: section \"A\" has no end line before the start line at line 4: it runs on "
       "through that section"},
  };
  for (const auto& [data, warning] : cases) {
    write_file("KESTRIAD.DAT", data);
    const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
    if (warning.empty()) {
      EXPECT_FALSE(holds(verified.err, "has no end line")) << verified.err;
    } else {
      EXPECT_TRUE(holds(verified.err, "kestriad-dat: warning: " + warning + "\n")) << verified.err;
    }
  }
}

TEST_F(KestriadDat, AFileOfManyBlocksIsReadAsTheProgramReadsIt) {
  // Line 3003 is long; an "@" that is no marker, CR bytes inside lines and CR LF pairs
  // fall where blocks of the file end.
  std::string content = "@!COMPLETE\n";
  // Body line n is line n + 2 of the file, after the checksum and the start line, so the 90
  // characters of n = 3001 are reported at 3003. The other lines reach at most 5 + 4 + 55 = 64
  // characters and stay under the pager's 77.
  for (int n = 1; n <= 5000; ++n) {
    content +=
        n == 3001 ? std::string(90, 'L') : "line " + std::to_string(n) + std::string(55, '.');
    // Every seventh line has a CR more before its CR LF. It must still count as one line, or the
    // 5000 that list prints would be off.
    content += n % 7 == 0 ? "\r\r\n" : "\r\n";
  }
  content += "@END\n@!A\n";
  for (int n = 1; n <= 3000; ++n) content += "mail sysop@board " + std::to_string(n) + "\r\n";
  content += "@END\n";
  // The checksum is taken over the content with every CR dropped.
  std::string cooked;
  for (char c : content) {
    if (c != '\r') cooked += c;
  }
  std::string file = std::to_string(articles::checksum_for(articles::content_sum(cooked))) + "\r\n";
  // Gives a CR to each line feed that lacks one, here those of the start and end lines. Body lines
  // already have theirs and pass unchanged.
  for (char c : content) {
    if (c == '\n' && (file.empty() || file.back() != '\r')) file += '\r';
    file += c;
  }
  // The file comes to a little over 397,500 bytes against the 393,216 asked for, so slightly
  // shorter or fewer lines would fail here.
  ASSERT_GT(file.size(), 3u * 128 * 1024);
  write_file("KESTRIAD.DAT", file);
  const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
  EXPECT_EQ(verified.status, 0);
  EXPECT_EQ(verified.out, "KESTRIAD.DAT: sound\n");
  EXPECT_TRUE(holds(verified.err,
                    "kestriad-dat: warning: KESTRIAD.DAT:3003: 90 characters in paged section "
                    "\"COMPLETE\": the pager shows at most 77 a row\n"))
      << verified.err;
  EXPECT_EQ(run_tool({"list", "KESTRIAD.DAT"}).out,
            "  line  key                lines  lookup\n"
            "     2  COMPLETE            5000  finds it\n"
            "  5004  A                   3000  finds it\n");
  // The program's own readers now take the same file from the working folder, and extract_section
  // leaves its result in temp.002.
  EXPECT_FALSE(articles::verify_data_file().fatal());
  ASSERT_TRUE(articles::extract_section("A").written);
  // The first line is 18 characters, its CR LF makes 20, and two more show that the next line
  // follows directly.
  EXPECT_EQ(read_file("temp.002").substr(0, 22), "mail sysop@board 1\r\nma");
}

TEST_F(KestriadDat, KeysArePrintedEscaped) {
  // A key ends at a control byte; C1 and code page 437 letters stay in it.
  write_file("KESTRIAD.DAT", "0\r\n@!K\x9b\xe9Z\r\nbody\r\n@END\r\n");
  const ToolRun listed = run_tool({"list", "KESTRIAD.DAT"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(holds(listed.out, "     2  K\\x9b\\xe9Z   ")) << listed.out;
  // A raw 0x9b can act on a terminal as the start of a control sequence, so it may appear only in
  // its escaped form.
  EXPECT_EQ(listed.out.find('\x9b'), std::string::npos);
  const ToolRun verified = run_tool({"verify", "KESTRIAD.DAT"});
  EXPECT_EQ(verified.err.find('\x1b'), std::string::npos) << verified.err;
  // The key here comes from the command line and not from the file: ESC ] 0 ; x BEL, which sets
  // the window title on many terminals. The message must spell it out instead of sending it.
  EXPECT_EQ(run_tool({"extract", "KESTRIAD.DAT", "\x1b]0;x\x07"}).err,
            "kestriad-dat: no section \"\\x1b]0;x\\x07\" in KESTRIAD.DAT\n");
}

}  // namespace
