// The code page 437 glyph table: known glyphs, one printable character for every value,
// the ASCII stand-ins, the way back from typed characters, and UTF-8.
#include "console/screen/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace {

namespace glyphs = console::glyphs;

struct Known {
  std::uint8_t value;
  char32_t unicode;
  char ascii;
};

TEST(Glyphs, KnownValues) {
  const Known known[] = {
      {0x00, U' ', ' '}, {0x01, U'☺', 'o'}, {0x03, U'♥', '*'}, {0x10, U'►', '>'},
      {0x1B, U'←', '<'}, {0x41, U'A', 'A'}, {0x7F, U'⌂', '^'}, {0x80, U'Ç', 'C'},
      {0x82, U'é', 'e'}, {0xB0, U'░', '#'}, {0xB3, U'│', '|'}, {0xBA, U'║', '|'},
      {0xC4, U'─', '-'}, {0xC9, U'╔', '+'}, {0xCD, U'═', '-'}, {0xDB, U'█', '#'},
      {0xE1, U'ß', 'B'}, {0xE3, U'π', 'p'}, {0xFE, U'■', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const Known& k : known) {
    EXPECT_EQ(glyphs::unicode_of(k.value), k.unicode) << "value " << int{k.value};
    EXPECT_EQ(glyphs::ascii_of(k.value), k.ascii) << "value " << int{k.value};
  }
}

TEST(Glyphs, EveryValueIsOneDistinctPrintableColumn) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // points to.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth answers by the current LC_CTYPE, so the test needs a UTF-8 locale. A failed setlocale
  // changes nothing, so skipping here leaves no locale to restore.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::set<char32_t> seen;
  for (int value = 0; value < 256; ++value) {
    const char32_t glyph = glyphs::unicode_of(static_cast<std::uint8_t>(value));
    // A width of 1 rules out control characters (-1), combining marks (0) and double-width glyphs
    // (2), any of which would shift the rest of a row.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "value " << value;
    // Value 0 shows a space just as 0x20 does, so it is left out of the check for repeats.
    if (value != 0) {
      EXPECT_TRUE(seen.insert(glyph).second) << "value " << value << " repeats a glyph";
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Glyphs, AsciiStandInsArePrintableAndPlainAsciiStandsForItself) {
  for (int value = 0; value < 256; ++value) {
    const char stand_in = glyphs::ascii_of(static_cast<std::uint8_t>(value));
    EXPECT_TRUE(stand_in >= 0x20 && stand_in <= 0x7E) << "value " << value;
    if (value >= 0x20 && value <= 0x7E) {
      EXPECT_EQ(stand_in, value);
    }
  }
}

TEST(Glyphs, BoxLinesBecomePlusMinusBarAndBlocksHash) {
  for (int value = 0; value < 256; ++value) {
    const char32_t glyph = glyphs::unicode_of(static_cast<std::uint8_t>(value));
    const char stand_in = glyphs::ascii_of(static_cast<std::uint8_t>(value));
    // These are the Unicode ranges for box drawing and block elements. A line may become any of
    // the three characters here; the exact choice is pinned only for the values in KnownValues,
    // such as 0xCD giving '-'.
    if (glyph >= 0x2500 && glyph <= 0x257F) {
      EXPECT_NE(std::string("+-|").find(stand_in), std::string::npos) << "value " << value;
    } else if (glyph >= 0x2580 && glyph <= 0x259F) {
      EXPECT_EQ(stand_in, '#') << "value " << value;
    }
  }
}

TEST(Glyphs, TypedCharactersFindTheirUpperHalfValue) {
  for (int value = 0x80; value <= 0xFF; ++value) {
    // The round trip works only while no two upper-half values share a glyph. The result must be
    // wider than a byte, to hold both 255 and -1.
    EXPECT_EQ(glyphs::cp437_of(glyphs::unicode_of(static_cast<std::uint8_t>(value))), value);
  }
  // 'A' and the smiley do have table values, 0x41 and 0x01, but lie in the lower half, which is
  // not searched. The euro sign has no value at all.
  EXPECT_EQ(glyphs::cp437_of(U'A'), -1);
  EXPECT_EQ(glyphs::cp437_of(U'☺'), -1);
  EXPECT_EQ(glyphs::cp437_of(U'€'), -1);
}

TEST(Glyphs, Utf8Encoding) {
  // One case for each encoded length from one to four bytes. U+00E9 splits into 3 and 0x29, giving
  // 0xC0 + 3 and 0x80 + 0x29.
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"}, {U'é', "\xC3\xA9"}, {U'░', "\xE2\x96\x91"}, {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const auto& [character, utf8] : cases) {
    // Text already in the string shows that the encoder appends and does not overwrite.
    std::string text = "x";
    glyphs::append_utf8(text, character);
    EXPECT_EQ(text, "x" + utf8);
  }
}

}  // namespace
