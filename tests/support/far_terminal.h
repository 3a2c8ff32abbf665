// Test support: a far side's terminal as far as the frame renderer drives it (CUP, CUF,
// SGR, ED, the cursor's DECTCEM, glyphs as single bytes or UTF-8), so a test checks a
// frame by what it paints, whole or as the bytes come off a connection; and the check
// that what it shows is the screen model as a profile should show it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "console/render/looks.h"
#include "console/render/profile.h"
#include "console/screen/glyphs.h"
#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace testing_support {

// A cell as the far side shows it: its character (a byte, or in UTF-8 a code point)
// and the pen it was drawn with.
struct FarCell {
  char32_t glyph = ' ';
  console::palette::Pen pen;
};

class FarTerminal {
 public:
  explicit FarTerminal(
      console::render::GlyphEncoding encoding = console::render::GlyphEncoding::cp437)
      : utf8_(encoding == console::render::GlyphEncoding::utf8) {}

  std::array<FarCell, console::screen_columns * console::screen_rows> cells{};
  int column = 1, row = 1;
  console::palette::Pen pen;  // kept between frames
  bool cursor_visible = true;
  int glyphs_sent = 0;

  FarCell& at(int col, int r) {
    return cells[static_cast<std::size_t>((r - 1) * console::screen_columns + col - 1)];
  }
  const FarCell& at(int col, int r) const {
    return cells[static_cast<std::size_t>((r - 1) * console::screen_columns + col - 1)];
  }

  // Bytes as a connection delivers them, split anywhere.
  void feed(const std::string& bytes) {
    std::string whole = unfinished_ + bytes;
    std::size_t end = whole.size();
    const std::size_t escape = whole.rfind('\x1b');
    if (escape != std::string::npos) {
      std::size_t final = escape + 2;
      while (final < whole.size() && (std::isdigit(static_cast<unsigned char>(whole[final])) ||
                                      whole[final] == ';' || whole[final] == '?')) {
        ++final;
      }
      if (final >= whole.size()) end = escape;
    }
    if (utf8_) {
      // A character cut short waits for its rest.
      std::size_t lead = end;
      while (lead > 0 && (static_cast<unsigned char>(whole[lead - 1]) & 0xC0) == 0x80) --lead;
      if (lead > 0 && static_cast<unsigned char>(whole[lead - 1]) >= 0xC0 &&
          end - lead + 1 < sequence_length(static_cast<unsigned char>(whole[lead - 1]))) {
        end = lead - 1;
      }
    }
    unfinished_ = whole.substr(end);
    whole.resize(end);
    apply(whole);
  }

  // Whole frames.
  void apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte != 0x1B) {
        ASSERT_FALSE(console::glyphs::is_control_byte(byte))
            << "control byte " << int(byte) << " at " << i;
        char32_t glyph = byte;
        if (utf8_ && byte >= 0x80) {
          const std::size_t length = sequence_length(byte);
          ASSERT_GT(length, 1u) << "a stray UTF-8 byte at " << i;
          ASSERT_LE(i + length, bytes.size());
          glyph = byte & (0x7F >> length);
          for (std::size_t k = 1; k < length; ++k) glyph = glyph << 6 | (bytes[i + k] & 0x3F);
          i += length - 1;
        }
        ASSERT_GE(column, 1) << "a glyph where the cursor is not known";
        ASSERT_LE(column, console::screen_columns) << "glyph past the last column";
        at(column, row) = {glyph, pen};
        ++column;
        ++glyphs_sent;
        continue;
      }
      ASSERT_EQ(bytes[++i], '[');
      const bool private_mode = bytes[i + 1] == '?';
      if (private_mode) ++i;
      std::vector<int> numbers{0};
      for (++i; std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';'; ++i) {
        if (bytes[i] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
        }
      }
      if (private_mode) {  // DECTCEM
        ASSERT_EQ(numbers, std::vector<int>{25});
        ASSERT_TRUE(bytes[i] == 'h' || bytes[i] == 'l');
        cursor_visible = bytes[i] == 'h';
        continue;
      }
      switch (bytes[i]) {
        case 'H':  // CUP
          ASSERT_TRUE(numbers.size() == 2 || numbers == std::vector<int>{0});
          row = numbers.size() == 2 ? numbers[0] : 1;
          column = numbers.size() == 2 ? numbers[1] : 1;
          break;
        case 'C':  // CUF
          ASSERT_GE(column, 1) << "a move from where the cursor is not known";
          column += numbers[0];
          break;
        case 'J':  // ED: the whole screen in the current colours
          ASSERT_EQ(numbers[0], 2);
          for (FarCell& cell : cells) cell = {' ', console::palette::Pen{.back = pen.back}};
          break;
        case 'm':  // SGR
          select(numbers);
          break;
        default:
          FAIL() << "sequence ending in " << bytes[i];
      }
    }
  }

  // The glyphs of a row, each as its byte (in UTF-8: as UTF-8).
  std::string row_text(int r) const {
    std::string text;
    for (int col = 1; col <= console::screen_columns; ++col) {
      if (utf8_) {
        console::glyphs::append_utf8(text, at(col, r).glyph);
      } else {
        text += static_cast<char>(at(col, r).glyph);
      }
    }
    return text;
  }
  bool shows(const std::string& text) const {
    for (int r = 1; r <= console::screen_rows; ++r) {
      if (row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static std::size_t sequence_length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  }

  void select(const std::vector<int>& numbers) {
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const int n = numbers[k];
      // 38;5;N and 48;5;N, 38;2;R;G;B and 48;2;R;G;B
      const auto extended = [&]() {
        if (numbers.at(k + 1) == 5) {
          k += 2;
          return numbers.at(k);
        }
        EXPECT_EQ(numbers.at(k + 1), 2);
        k += 4;
        return numbers.at(k - 2) << 16 | numbers.at(k - 1) << 8 | numbers.at(k);
      };
      if (n == 0) {
        pen = {};
      } else if (n == 1) {
        pen.bold = true;
      } else if (n == 7) {
        pen.reverse = true;
      } else if (n >= 30 && n <= 37) {
        pen.fore = n - 30;
      } else if (n >= 90 && n <= 97) {
        pen.fore = n - 90 + 8;
      } else if (n >= 40 && n <= 47) {
        pen.back = n - 40;
      } else if (n >= 100 && n <= 107) {
        pen.back = n - 100 + 8;
      } else if (n == 38) {
        pen.fore = extended();
      } else if (n == 48) {
        pen.back = extended();
      } else {
        ADD_FAILURE() << "SGR " << n;
      }
    }
  }

  bool utf8_;
  std::string unfinished_;  // an escape sequence or a character whose end has not come yet
};

// What the far side shows for a cell's value in this encoding.
inline char32_t shown_glyph(std::uint8_t value, console::render::GlyphEncoding encoding) {
  switch (encoding) {
    case console::render::GlyphEncoding::utf8:
      return console::glyphs::unicode_of(value);
    case console::render::GlyphEncoding::cp437:
      return console::glyphs::printable_cp437(value);
    case console::render::GlyphEncoding::ascii:
      break;
  }
  return static_cast<unsigned char>(console::glyphs::ascii_of(value));
}

// The far side shows the model as the profile should: every glyph, every cell's pen at
// the profile's colour depth (a blank's foreground does not show), and the cursor in its
// place when the model shows one, else hidden.
inline void expect_shows(const FarTerminal& far, const console::Screen& model,
                         const console::render::TerminalProfile& profile) {
  console::render::Looks looks;
  console::render::looks_of(model, profile.depth, looks);
  int faults = 0;
  for (int r = 1; r <= console::screen_rows && faults < 5; ++r) {
    for (int col = 1; col <= console::screen_columns && faults < 5; ++col) {
      const FarCell& seen = far.at(col, r);
      const console::render::Look& wanted =
          looks[static_cast<std::size_t>((r - 1) * console::screen_columns + col - 1)];
      const auto where = [&] { return std::to_string(col) + "," + std::to_string(r); };
      if (seen.glyph != shown_glyph(wanted.glyph, profile.glyphs)) {
        ADD_FAILURE() << "glyph " << int(seen.glyph) << " for " << int(wanted.glyph) << " at "
                      << where();
        ++faults;
      }
      const bool same_pen =
          console::is_blank(console::Cell{wanted.glyph})
              ? seen.pen.back == wanted.pen.back && seen.pen.reverse == wanted.pen.reverse
              : seen.pen == wanted.pen;
      if (!same_pen) {
        ADD_FAILURE() << "pen " << seen.pen.fore << "/" << seen.pen.back << " for "
                      << wanted.pen.fore << "/" << wanted.pen.back << " at " << where();
        ++faults;
      }
    }
  }
  const bool visible = model.cursor_shape == console::CursorShape::normal;
  EXPECT_EQ(far.cursor_visible, visible);
  if (visible) {
    EXPECT_EQ(far.row, model.row);
    EXPECT_EQ(far.column, model.column);
  }
}

}  // namespace testing_support
