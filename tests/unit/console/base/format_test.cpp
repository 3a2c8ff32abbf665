// The formatter behind print_text, the text files and the standard-output path.
#include "console/base/format.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::string expected;
  std::string produced;
};

TEST(Format, ConversionsWidthsAlignmentAndFill) {
  const char field[5] = {'a', 'b', 'c', 'd', 'e'};  // no terminator: read within the field
  // Every row is formatted while the array is built, so the loop only compares. The sign counts
  // toward the width: %03d of -5 gives -05. A width pads but never cuts, so the eleven letters of
  // toolongname pass %-4s whole; a precision does cut, %.2s keeping two.
  const Case cases[] = {
      {"  7.", console::format("%3d.", 7)},
      {"-5|-05", console::format("%d|%03d", -5, -5)},
      {"09:05", console::format("%02d:%02d", 9, 5)},
      {" 3/14/1996", console::format("%2d/%02d/%d", 3, 14, 1996)},
      {"Zed   |", console::format("%-6s|", "Zed")},
      {"Zed|", console::format("%-s|", "Zed")},
      {"toolongname|", console::format("%-4s|", "toolongname")},
      {"abcde|", console::format("%s|", field)},
      {"x\xb3y", console::format("x%cy", '\xb3')},
      {"100%", console::format("%d%%", 100)},
      {"ab", console::format("%.2s", "abc")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.produced, c.expected);
}

TEST(Format, MismatchedOrMissingArgumentsPrintNothing) {
  // A mismatched argument is used up with its conversion: "text" goes to %d and 5 to %s, and
  // neither leaves anything between the brackets.
  EXPECT_EQ(console::format("[%d][%s]", "text", 5), "[][]");
  EXPECT_EQ(console::format("[%s][%d]"), "[][]");
  EXPECT_EQ(console::format("[%s]", static_cast<const char*>(nullptr)), "[]");
}

TEST(Format, UnknownConversionsAndATrailingPercentStandAsWritten) {
  EXPECT_EQ(console::format("%x %", 5), "%x %");
}

}  // namespace
