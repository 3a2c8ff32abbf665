// Cells as looks, and their glyphs as bytes.
#include "console/render/looks.h"

#include "console/screen/glyphs.h"

namespace console::render {

// Without colours a blank's own colours say nothing of its look: it pads the text next to
// it in its row (left first, else right), through blanks of its kind: on a band of colour
// the same background, on black the very colours it was written in. A blank that pads
// nothing on black stays plain, whatever it was cleared in.
void looks_of(const Screen& screen, palette::ColourDepth depth, Looks& looks_out) {
  for (int row = 1; row <= screen_rows; ++row) {
    Look* const looks = &looks_out[static_cast<std::size_t>((row - 1) * screen_columns)];
    for (int col = 1; col <= screen_columns; ++col) {
      const Cell& cell = screen.at(col, row);
      looks[col - 1] = {cell.glyph, palette::pen_of(cell.attribute, depth)};
    }
    if (depth != palette::ColourDepth::none) continue;
    const auto kin = [](const Cell& a, const Cell& b) {
      const int back = background_of(a.attribute);
      return back == background_of(b.attribute) && (back != 0 || a.attribute == b.attribute);
    };
    // The reverse video of the text each blank pads from one side: -1 for none.
    std::array<int, screen_columns> padded{};
    for (int pass = 0; pass < 2; ++pass) {
      const Cell* text = nullptr;
      for (int k = 0; k < screen_columns; ++k) {
        const int col = pass == 0 ? k + 1 : screen_columns - k;
        const Cell& cell = screen.at(col, row);
        if (!is_blank(cell)) {
          text = &cell;
          continue;
        }
        if (text != nullptr && !kin(*text, cell)) text = nullptr;
        if (pass == 0) padded[col - 1] = -1;
        if (text != nullptr && padded[col - 1] < 0) {
          padded[col - 1] = palette::pen_of(text->attribute, depth).reverse ? 1 : 0;
        }
      }
    }
    for (int col = 1; col <= screen_columns; ++col) {
      const Cell& cell = screen.at(col, row);
      if (!is_blank(cell)) continue;
      palette::Pen& pen = looks[col - 1].pen;
      pen.bold = false;  // bold shows on no blank
      if (padded[col - 1] >= 0) {
        pen.reverse = padded[col - 1] == 1;
      } else if (background_of(cell.attribute) == 0) {
        pen.reverse = false;
      }
    }
  }
}

bool same_look(const Look& a, const Look& b) {
  if (a.glyph != b.glyph) return false;
  if (is_blank(Cell{a.glyph})) return a.pen.back == b.pen.back && a.pen.reverse == b.pen.reverse;
  return a.pen == b.pen;
}

void append_glyph(std::string& out, std::uint8_t value, GlyphEncoding encoding) {
  switch (encoding) {
    case GlyphEncoding::utf8:
      glyphs::append_utf8(out, glyphs::unicode_of(value));
      return;
    case GlyphEncoding::cp437:
      out += static_cast<char>(glyphs::printable_cp437(value));
      return;
    case GlyphEncoding::ascii:
      out += glyphs::ascii_of(value);
      return;
  }
}

}  // namespace console::render
