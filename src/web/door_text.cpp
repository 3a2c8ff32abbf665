// Code page 437 to UTF-8 through the console's own glyph table.
#include "web/door_text.h"

#include "console/screen/glyphs.h"

namespace web {

std::string door_bytes_as_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The door sends a cell's picture in the control range as its stand-in, so a control
    // byte here is one: ESC, CR, LF, BEL.
    if (console::glyphs::is_control_byte(byte)) {
      text += c;
    } else {
      console::glyphs::append_utf8(text, console::glyphs::unicode_of(byte));
    }
  }
  return text;
}

}  // namespace web
