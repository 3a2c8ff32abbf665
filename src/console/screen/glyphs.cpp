// Lookups over the code page 437 glyph table.
#include "console/screen/glyphs.h"

namespace console::glyphs {

// Scans upward from first, so of several equal entries the lowest code wins; -1 means no match,
// also when first is above 0xFF. first must not be negative, as it indexes the table directly.
int cp437_of(char32_t character, int first) {
  for (int value = first; value <= 0xFF; ++value) {
    if (cp437_unicode[static_cast<std::size_t>(value)] == character) return value;
  }
  return -1;
}

void append_utf8(std::string& text, char32_t character) {
  const auto c = static_cast<std::uint32_t>(character);
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace console::glyphs
