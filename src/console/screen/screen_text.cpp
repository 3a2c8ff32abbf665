// The screen model as the plain or coloured text a terminal keeps after the program.
#include "console/screen/screen_text.h"

#include "console/screen/glyphs.h"

namespace console {
namespace {

// Stricter than is_blank: a space on a coloured background is visible, so it must survive the
// trimming.
bool blank(const Cell& cell) {
  return is_blank(cell) && background_of(cell.attribute) == 0;
}

}  // namespace

std::string screen_as_text(const Screen& screen, GlyphSet glyphs,
                           std::optional<palette::ColourDepth> colours) {
  // Stays 0 when the whole screen is blank, and the result is then an empty string.
  int last_row = 0;
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_columns; ++col) {
      if (!blank(screen.at(col, row))) last_row = row;
    }
  }
  std::string text;
  for (int row = 1; row <= last_row; ++row) {
    int end = screen_columns;
    while (end > 0 && blank(screen.at(end, row))) --end;
    // Matches no attribute byte, so with colours on, each row's first cell sends its SGR again
    // after the reset that ended the row before. It is still -1 at the row's end when colours are
    // off or the row is empty, and no reset is sent.
    int attribute = -1;
    for (int col = 1; col <= end; ++col) {
      const Cell& cell = screen.at(col, row);
      if (colours && cell.attribute != attribute) {
        attribute = cell.attribute;
        text += palette::sgr_for(cell.attribute, *colours);
      }
      if (glyphs == GlyphSet::unicode) {
        glyphs::append_utf8(text, glyphs::unicode_of(cell.glyph));
      } else {
        text += glyphs::ascii_of(cell.glyph);
      }
    }
    if (attribute >= 0) text += "\x1b[0m";
    text += '\n';
  }
  return text;
}

}  // namespace console
