// The control-sequence collector: parameters given or missing, their bounds, and what
// makes a sequence one that neither reader takes as its own.
#include "console/escape/csi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using console::CsiParser;

// Feeds the parameter bytes of a sequence the way both readers' tables do.
CsiParser read(std::string_view bytes, std::uint8_t final_byte) {
  CsiParser p;
  p.start();
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= '0' && byte <= '9') {
      p.digit(byte);
    } else if (byte == ';') {
      p.separator();
    } else if (byte == ':') {
      p.sub_separator();
    } else if (byte >= '<' && byte <= '?') {
      p.marker(byte);
    } else {
      p.intermediate(byte);
    }
  }
  p.finish(final_byte);
  return p;
}

TEST(CsiParser, ParametersAreGivenOrMissing) {
  const CsiParser none = read("", 'm');
  EXPECT_EQ(none.count(), 1);
  EXPECT_EQ(none.value_or(0, 5), 5);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.final_byte(), 'm');

  const CsiParser some = read("12;;0;3", 'H');
  EXPECT_FALSE(some.empty());
  EXPECT_EQ(some.count(), 4);
  EXPECT_EQ(some.value_or(0, -1), 12);
  EXPECT_EQ(some.value_or(1, -1), -1);  // missing, not 0
  EXPECT_EQ(some.value_or(2, -1), 0);   // given as 0
  EXPECT_EQ(some.value_or(3, -1), 3);
  EXPECT_EQ(some.value_or(4, -1), -1);  // beyond the count
  EXPECT_TRUE(some.plain());
}

TEST(CsiParser, CountAndValuesAreBounded) {
  std::string many;
  for (int i = 1; i <= 20; ++i) many += std::to_string(i) + ";";
  const CsiParser p = read(many, 'm');
  EXPECT_EQ(p.count(), CsiParser::max_parameters);
  EXPECT_TRUE(p.overflowed());
  EXPECT_EQ(p.value_or(CsiParser::max_parameters - 1, -1), 16);

  EXPECT_EQ(read("99999999999999999999", 'H').value_or(0, -1), CsiParser::max_value);
  EXPECT_FALSE(read("1;2;3", 'H').overflowed());
}

TEST(CsiParser, MarkersSubParametersAndIntermediatesMakeASequenceUnusual) {
  const CsiParser private_mode = read("?7", 'l');
  EXPECT_EQ(private_mode.private_marker(), '?');
  EXPECT_FALSE(private_mode.plain());
  EXPECT_EQ(private_mode.value_or(0, -1), 7);

  const CsiParser late = read("7?", 'l');
  EXPECT_EQ(late.private_marker(), 0);
  EXPECT_FALSE(late.plain());

  EXPECT_FALSE(read("1:2", 'A').plain());
  EXPECT_FALSE(read("1 ", 'q').plain());
  EXPECT_TRUE(read("1;5", 'A').plain());
}

}  // namespace
