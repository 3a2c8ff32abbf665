// Test support: a BBS caller's terminal as far as the ANSI-BBS renderer drives it
// (CUP, SGR, ED and glyphs), so a test checks a frame by what it paints, whole or as
// the bytes come off a connection.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace testing_support {

using console::Cell;
using console::make_attribute;
using console::Screen;

// A caller's screen: what the bytes paint, and how many glyphs they sent.
struct Caller {
  Screen screen;
  int glyphs_sent = 0;
  int bold = 0, fore = 7, back = 0;  // the terminal's colours, kept between frames
  std::string unfinished;            // an escape sequence whose end has not come yet

  // Bytes as a connection delivers them, split anywhere.
  void feed(const std::string& bytes) {
    std::string whole = unfinished + bytes;
    std::size_t end = whole.size();
    const std::size_t escape = whole.rfind('\x1b');
    if (escape != std::string::npos) {
      std::size_t final = escape + 2;
      while (final < whole.size() &&
             (std::isdigit(static_cast<unsigned char>(whole[final])) || whole[final] == ';')) {
        ++final;
      }
      if (final >= whole.size()) end = escape;
    }
    unfinished = whole.substr(end);
    whole.resize(end);
    apply(whole);
  }

  // The glyph bytes of a row.
  std::string row_text(int row) const {
    std::string text;
    for (int column = 1; column <= console::screen_columns; ++column) {
      text += static_cast<char>(screen.at(column, row).glyph);
    }
    return text;
  }
  bool shows(const std::string& text) const {
    for (int row = 1; row <= console::screen_rows; ++row) {
      if (row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  void apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte != 0x1B) {
        ASSERT_GE(byte, 0x20) << "control byte " << int(byte) << " at " << i;
        ASSERT_NE(byte, 0x7F) << "DEL at " << i;
        ASSERT_LE(screen.column, console::screen_columns) << "glyph past the last column";
        screen.at(screen.column, screen.row) = {
            byte, make_attribute(console::palette::ansi_of_vga(fore) | bold, back)};
        ++screen.column;
        ++glyphs_sent;
        continue;
      }
      ASSERT_EQ(bytes[++i], '[');
      std::vector<int> numbers{0};
      for (++i; std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';'; ++i) {
        if (bytes[i] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
        }
      }
      switch (bytes[i]) {
        case 'H':  // CUP
          ASSERT_EQ(numbers.size(), 2u);
          screen.row = numbers[0];
          screen.column = numbers[1];
          break;
        case 'J':  // ED: the whole screen in the current colours
          ASSERT_EQ(numbers[0], 2);
          screen.cells.fill({' ', make_attribute(7, back)});
          break;
        case 'm':  // SGR
          for (int n : numbers) {
            if (n == 0)
              bold = 0, fore = 7, back = 0;
            else if (n == 1)
              bold = 8;
            else if (n >= 30 && n <= 37)
              fore = n - 30;
            else if (n >= 40 && n <= 47)
              back = console::palette::ansi_of_vga(n - 40);
            else
              FAIL() << "SGR " << n;
          }
          break;
        default:
          FAIL() << "sequence ending in " << bytes[i];
      }
    }
  }
};

inline bool blank(const Cell& cell) {
  return cell.glyph == ' ';
}

// The caller sees the model: the same glyphs, the same colours (a blank's foreground
// does not show), the cursor in its place.
inline void expect_shows(const Caller& caller, const Screen& model) {
  for (int row = 1; row <= console::screen_rows; ++row) {
    for (int column = 1; column <= console::screen_columns; ++column) {
      const Cell& seen = caller.screen.at(column, row);
      const Cell& wanted = model.at(column, row);
      EXPECT_EQ(seen.glyph, wanted.glyph) << column << "," << row;
      if (blank(wanted)) {
        EXPECT_EQ(console::background_of(seen.attribute), console::background_of(wanted.attribute))
            << column << "," << row;
      } else {
        EXPECT_EQ(seen.attribute, wanted.attribute) << column << "," << row;
      }
    }
  }
  EXPECT_EQ(caller.screen.row, model.row);
  EXPECT_EQ(caller.screen.column, model.column);
}

}  // namespace testing_support
