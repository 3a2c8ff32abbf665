// The line scans against a byte-by-byte reading of the same text.
#include "kestriad-dat/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using kestriad_dat::ShortLines;

// The first line from line_start longer than limit, a line feed at a time.
ShortLines one_byte_at_a_time(const std::string& text, std::size_t line_start, std::size_t limit) {
  ShortLines lines;
  for (std::size_t i = line_start; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i - line_start > limit) return {lines.count, line_start, i};
    ++lines.count;
    line_start = i + 1;
  }
  return lines;
}

// Texts of short lines with now and then a long one (and a long stretch with no line
// feed at all), read from every start up to a few steps in, with limits on both sides
// of a step's width.
TEST(ShortLinesFrom, FindsTheFirstLongLineAsAByteByByteReadingDoes) {
  std::mt19937 random(1993);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    while (text.size() < 3000) {
      const std::size_t length = random() % 16 == 0 ? 60 + random() % 400 : random() % 80;
      text += std::string(length, static_cast<char>('a' + random() % 26));
      if (random() % 5 == 0) text += '\r';
      text += '\n';
    }
    text += std::string(random() % 300, 'z');
    for (const std::size_t limit : {0u, 1u, 62u, 63u, 64u, 77u, 200u}) {
      for (std::size_t start = 0; start < 300; start += 1 + random() % 7) {
        // The scans begin where a line begins.
        const std::size_t line_start = start == 0 ? 0 : text.find('\n', start) + 1;
        const ShortLines expected = one_byte_at_a_time(text, line_start, limit);
        const ShortLines found = kestriad_dat::short_lines_from(text, line_start, limit);
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " limit " << limit << " from " << line_start);
        EXPECT_EQ(found.count, expected.count);
        EXPECT_EQ(found.long_end, expected.long_end);
        if (expected.long_end != std::string::npos) {
          EXPECT_EQ(found.long_start, expected.long_start);
        }
      }
    }
  }
}

// Many short lines before the long one: more line feeds than a counting lane holds.
TEST(ShortLinesFrom, CountsManyShortLines) {
  for (const std::size_t lines : {0u, 1u, 255u, 256u, 5000u, 70000u}) {
    std::string text;
    for (std::size_t k = 0; k < lines; ++k) text += k % 2 == 0 ? "\n" : "ab\n";
    text += std::string(100, 'x') + "\n" + "tail\n";
    const ShortLines found = kestriad_dat::short_lines_from(text, 0, 77);
    SCOPED_TRACE(lines);
    EXPECT_EQ(found.count, lines);
    EXPECT_EQ(found.long_end, text.size() - 6);
    EXPECT_EQ(found.long_start, text.size() - 106);
  }
}

}  // namespace
