// Letter case folding: A-Z and a-z only, so the bytes that differ from a letter by the
// same bit, and the code page 437 letters, stay themselves.
#include "console/base/ascii_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AsciiCase, OnlyTheTwentySixLettersFold) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"ansi", "ANSI", true},
      {"KeStRiAd.DaT", "kestriad.dat", true},
      {"/q", "/Q", true},
      {"", "", true},
      {"@", "`", false},
      {"[\\]^_", "{|}~\x7f", false},
      {"\x82", "\x90", false},
      {"\x81", "\x9a", false},
      {"type", "typ", false},
      {"typ", "type", false},
      {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::same_ignoring_ascii_case(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
  EXPECT_EQ(console::ascii_upper('z'), 'Z');
  EXPECT_EQ(console::ascii_upper('{'), '{');
  EXPECT_EQ(console::ascii_upper('\xe1'), '\xe1');
}

}  // namespace
