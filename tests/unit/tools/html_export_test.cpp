// kestriad-bbs export --format html, run as a list keeper runs it: the page passes tidy,
// lists what the search finds with the list's columns and each board's card, shows a
// record's markup as text, and dials by tel: links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "support/records.h"
#include "support/tool_run.h"

namespace {

using search_fixtures::Fields;
using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::ToolRun;

ToolRun run_bbs(const std::vector<std::string>& args) {
  return testing_support::run_tool_at(KESTRIAD_BBS_PATH, args);
}

using testing_support::holds;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

int tidy_status(const std::string& page) {
  return std::system(("tidy -errors -quiet " + page + " >/dev/null 2>&1").c_str());
}

class BbsHtml : public ::testing::Test {
 protected:
  BbsHtml() {
    Fields script;
    script.name = "<script>alert(1)</script>";
    script.phone = "555-0143";
    script.comment = "Tom & \"Jerry\"";
    Fields adult;
    adult.name = "After Midnight";
    adult.area_code = 2;
    adult.phone = "555-0197";
    adult.adult = 1;
    adult.pay = 1;
    adult.max_baud = 6;
    search_fixtures::write_bbs({script, adult});
  }
  ScratchDirectory dir;
};

TEST_F(BbsHtml, ThePageListsTheBoardsWithTheirCards) {
  const ToolRun made = run_bbs({"export", "bbs.dat", "--format", "html", "-o", "list.html"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(tidy_status("list.html"), 0);
  const std::string page = read_file("list.html");
  // The markup of a name is text; the one script is the page's own sort.
  EXPECT_TRUE(holds(page, "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>")) << page;
  EXPECT_EQ(count_of(page, "<script"), 1u);
  EXPECT_FALSE(holds(page, "<script src"));
  // In the browser's order (by name), numbered, with the list row's columns.
  EXPECT_LT(page.find("<td>&lt;script"), page.find("<td>After Midnight"));
  EXPECT_TRUE(holds(page,
                    "<td data-key=\"2\">2</td><td>After Midnight</td>"
                    "<td><a href=\"tel:+1-440-555-0197\">555-0197</a></td><td>440</td>"
                    "<td>Renegade</td><td>[A----]</td><td>Y</td><td data-key=\"6\">ISDN</td>"));
  // The card as the browser draws it: the flags in light green after their label.
  EXPECT_TRUE(holds(page, "<span class=\"f11 b0\">Flags: </span><span class=\"f10 b0\">Adult."));
  EXPECT_TRUE(holds(page, "Tom &amp; &quot;Jerry&quot;"));
}

TEST_F(BbsHtml, ThePageAsksTheSearchScreensQuestions) {
  const ToolRun made = run_bbs({"export", "bbs.dat", "--format", "html"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Seven labelled choices, each offering the screen's values, no preference first; the
  // form and the sort buttons wait for the script.
  EXPECT_TRUE(holds(made.out,
                    "<form id=\"find\" role=\"search\" aria-label=\"Search Options\" "
                    "hidden>"));
  EXPECT_EQ(count_of(made.out, "<select"), 7u);
  EXPECT_EQ(count_of(made.out, "<label for=\"question-"), 7u);
  EXPECT_TRUE(
      holds(made.out,
            "<label for=\"question-1\">Minimum Baud</label> <select id=\"question-1\" "
            "data-at-least data-none=\"0\"><option value=\"0\">No Prefrence</option>"
            "<option value=\"1\">2400</option><option value=\"2\">9600</option>"
            "<option value=\"3\">14400</option><option value=\"4\">28800</option>"
            "<option value=\"5\">33600</option><option value=\"6\">ISDN</option></select>"));
  EXPECT_TRUE(holds(made.out,
                    "<label for=\"question-3\">Pay Board</label> <select id=\"question-3\" "
                    "data-none=\"3\"><option value=\"3\">No Prefrence</option><option "
                    "value=\"0\">No</option><option value=\"1\">Yes</option><option "
                    "value=\"2\">Donation</option></select>"));
  int question = 1;
  for (const char* label : {"Minimum Baud", "Adult Availible", "Pay Board", "Internet Email",
                            "Full Internet", "Doom Type Games", "Rip Graphics"}) {
    EXPECT_TRUE(holds(made.out, "<label for=\"question-" + std::to_string(question++) + "\">" +
                                    label + "</label>"))
        << label;
  }
  EXPECT_EQ(count_of(made.out,
                     "<option value=\"2\">No Prefrence</option><option "
                     "value=\"0\">No</option><option value=\"1\">Yes</option>"),
            5u);
  EXPECT_FALSE(holds(made.out, "<button"));
  EXPECT_TRUE(holds(made.out, "<p id=\"sorting\" hidden>"));
  // Each board carries the bytes the choices are held against: speed, adult, pay,
  // e-mail, internet, games, RIP.
  EXPECT_TRUE(holds(made.out,
                    "<tbody data-held=\"6 1 1 0 0 0 0\">\n<tr><td data-key=\"2\">2</td>"
                    "<td>After Midnight</td>"));
}

TEST_F(BbsHtml, TheSearchOptionsChooseTheBoards) {
  const ToolRun made = run_bbs({"export", "bbs.dat", "--format", "html", "--adult", "yes"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(holds(made.out, "After Midnight"));
  EXPECT_FALSE(holds(made.out, "alert(1)"));
  EXPECT_TRUE(holds(made.out,
                    "<p id=\"found\" role=\"status\" data-none=\"No BBSs meet that "
                    "criteria\">1 board.</p>"));
  // The page holds only the boards with adult access, so its question is fixed.
  EXPECT_TRUE(holds(made.out,
                    "<select id=\"question-2\" disabled><option value=\"1\" "
                    "selected>Yes</option></select>"));
  EXPECT_EQ(count_of(made.out, " disabled>"), 1u);
  const ToolRun none = run_bbs({"export", "bbs.dat", "--format", "html", "--pay", "donation"});
  ASSERT_EQ(none.status, 0);
  EXPECT_TRUE(holds(none.out, "No BBSs meet that criteria"));
  EXPECT_FALSE(holds(none.out, "<table>"));
}

TEST_F(BbsHtml, OptionsThatDoNotApplyAreRefused) {
  testing_support::expect_refusals(
      {
          {{"export", "bbs.dat", "--format", "html", "--all"},
           2,
           "kestriad-bbs: --all does not apply to --format html"},
          {{"export", "bbs.dat", "--format", "json", "--adult", "yes"},
           2,
           "kestriad-bbs: --adult applies to --format html only"},
          {{"export", "bbs.dat", "--format", "html", "--rip", "maybe"},
           2,
           "kestriad-bbs: --rip is \"maybe\"; it must be yes or no"},
      },
      run_bbs);
}

TEST(BbsHtmlSample, TheSampleListPassesTidy) {
  ScratchDirectory dir;
  const ToolRun made =
      run_bbs({"export", KESTRIAD_SAMPLE_DIR "/bbs.dat", "--format", "html", "-o", "list.html"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(tidy_status("list.html"), 0);
  EXPECT_GT(count_of(read_file("list.html"), "<details>"), 10u);
}

}  // namespace
