// kestriad-dat html, run as a list keeper runs it: the pages it writes pass tidy, show a
// section's colour codes and ANSI art in the program's colours and glyphs, escape the
// data's markup, and are written as every tool writes its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/screen/palette.h"
#include "support/headless.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::ToolRun;
using testing_support::write_file;

ToolRun run_dat(const std::vector<std::string>& args) {
  return testing_support::run_tool_at(KESTRIAD_DAT_PATH, args);
}

using testing_support::holds;

// tidy's status for a page: 0 when it finds neither errors nor warnings.
int tidy_status(const fs::path& page) {
  return std::system(
      ("tidy -errors -quiet " + testing_support::shell_quoted(page.string()) + " >/dev/null 2>&1")
          .c_str());
}

void expect_tidy(const fs::path& folder) {
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(tidy_status(entry.path()), 0);
    ++pages;
  }
  EXPECT_GT(pages, 1);
}

class DatHtml : public ::testing::Test {
 protected:
  // A file of a paged article with a colour code and markup, an advertisement in ANSI
  // art, the article index, and a key no file name can carry.
  DatHtml() {
    write_file("COMPLETE.txt", "plain |12Red words\na<b & \"c\" >d\n");
    write_file("ROVEN_SETUP.txt", "First <article>\n}\n");
    write_file("1.txt", "one\n");
    write_file("TH.ans", "\x1b[2J\x1b[3;5H\x1b[1;33;44m\xdb\xb1X\x1b[0m\n");
    const ToolRun packed = run_dat(
        {"pack", "COMPLETE.txt", "ROVEN_SETUP.txt", "1.txt", "TH.ans", "-o", "KESTRIAD.DAT"});
    EXPECT_EQ(packed.status, 0) << packed.err;
  }
  ScratchDirectory dir;
};

TEST_F(DatHtml, PagesShowTheColoursAndGlyphsTheProgramShows) {
  const ToolRun made = run_dat({"html", "KESTRIAD.DAT", "-o", "pages"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  expect_tidy("pages");

  // The pager's blue page: light grey text, and the code's light red after it, the bar
  // and digits gone.
  const std::string complete = read_file("pages/COMPLETE.html");
  EXPECT_TRUE(
      holds(complete, "<span class=\"f7 b1\">plain </span><span class=\"f12 b1\">Red words"))
      << complete;
  EXPECT_FALSE(holds(complete, "|12"));
  EXPECT_TRUE(holds(complete, "a&lt;b &amp; &quot;c&quot; &gt;d"));
  // The art typed through the ANSI driver: row 3 from column 5, bright yellow on blue,
  // the block and the shade as their glyphs.
  const std::string th = read_file("pages/TH.html");
  const std::string row3 =
      "\n<span class=\"f7 b0\">    </span><span class=\"f14 b1\">\u2588\u2592X</span>";
  EXPECT_TRUE(holds(th, row3)) << th;
  // The stylesheet paints each class in the VGA palette's own colour, as the guide's
  // browser page does: blue, light red, light grey, brown.
  EXPECT_TRUE(holds(th, ".b1{background-color:#0000aa}"));
  EXPECT_TRUE(holds(th, ".f12{color:#ff5555}"));
  EXPECT_TRUE(holds(th, ".f7{color:#aaaaaa}"));
  EXPECT_TRUE(holds(th, ".f6{color:#aa5500}"));

  const std::string index = read_file("pages/index.html");
  EXPECT_TRUE(holds(index, "<li><a href=\"1.html\">First &lt;article&gt;</a></li>")) << index;
  // An article's page is titled as the article list titles it; another section's by
  // its key. Each page is one main landmark.
  const std::string first = read_file("pages/1.html");
  EXPECT_TRUE(holds(first, "<title>First &lt;article&gt; - Kestriad</title>")) << first;
  EXPECT_TRUE(holds(first, "<h1>First &lt;article&gt;</h1>"));
  EXPECT_TRUE(holds(th, "<title>TH - Kestriad</title>"));
  for (const std::string& page : {index, first, th, complete}) {
    EXPECT_EQ(page.find("<body>\n<main>\n"), page.find("<body>"));
    EXPECT_EQ(page.find("</main>\n"), page.rfind("</main>\n"));
    EXPECT_TRUE(holds(page, "</main>\n</body>") || holds(page, "</main>\n<script>"));
  }
  EXPECT_TRUE(holds(index, "<a href=\"TH.html\">TH</a> (typed)"));
  EXPECT_FALSE(holds(index, "<article>"));
}

TEST_F(DatHtml, AKeyThatIsNoPlainNameGetsANumberedPage) {
  write_file("KEYS.DAT", read_file("KESTRIAD.DAT") + "@!../up\nx\n@END\n@!index\ny\n@END\n");
  // Lines added by hand leave line 1 wrong: the pages come, with a word of warning.
  const ToolRun made = run_dat({"html", "KEYS.DAT", "-o", "pages"});
  ASSERT_EQ(made.status, 0);
  EXPECT_EQ(made.err,
            "kestriad-dat: warning: KEYS.DAT: fails its checksum: the program would refuse it "
            "(see verify)\n");
  EXPECT_FALSE(fs::exists("up.html"));
  // The index is the index, not the page of the key "index".
  EXPECT_TRUE(holds(read_file("pages/index.html"), "<h1>Kestriad articles</h1>"));
  EXPECT_TRUE(holds(read_file("pages/section-5.html"), "<h1>../up</h1>"));
  EXPECT_TRUE(holds(read_file("pages/section-6.html"), "<h1>index</h1>"));
  expect_tidy("pages");
}

TEST_F(DatHtml, APlantedLinkIsReplacedNotFollowed) {
  fs::create_directory("pages");
  write_file("outside.html", "keep");
  fs::create_symlink(fs::absolute("outside.html"), "pages/index.html");
  ASSERT_EQ(run_dat({"html", "KESTRIAD.DAT", "-o", "pages"}).status, 0);
  EXPECT_EQ(read_file("outside.html"), "keep");
  EXPECT_FALSE(fs::is_symlink("pages/index.html"));
  EXPECT_TRUE(holds(read_file("pages/index.html"), "Listing of articles"));
}

TEST_F(DatHtml, AFolderThatIsNoFolderIsRefused) {
  write_file("file", "x");
  fs::create_directory("real");
  fs::create_directory_symlink("real", "link");
  testing_support::expect_refusals(
      {
          {{"html", "KESTRIAD.DAT", "-o", "file"}, 2, "kestriad-dat: file is not a directory"},
          {{"html", "KESTRIAD.DAT", "-o", "link"}, 2, "kestriad-dat: link is not a directory"},
          {{"html", "KESTRIAD.DAT"}, 2, "kestriad-dat: html needs -o FOLDER"},
          {{"html", "missing.dat", "-o", "real"},
           2,
           "kestriad-dat: cannot read missing.dat: No such file or directory"},
      },
      run_dat);
  EXPECT_EQ(read_file("file"), "x");
  EXPECT_TRUE(fs::is_empty("real"));
}

TEST(DatHtmlSample, EverySamplePagePassesTidy) {
  ScratchDirectory dir;
  const ToolRun made = run_dat({"html", KESTRIAD_SAMPLE_DIR "/KESTRIAD.DAT", "-o", "pages"});
  ASSERT_EQ(made.status, 0) << made.err;
  expect_tidy("pages");
  // Every title of the article list links to its article's page.
  const std::string index = read_file("pages/index.html");
  for (int k = 1; k <= 13; ++k) {
    EXPECT_TRUE(holds(index, "<li><a href=\"" + std::to_string(k) + ".html\">")) << k;
  }
}

}  // namespace
