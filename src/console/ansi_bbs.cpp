// ANSI-BBS output: the cell comparison, the cursor moves and the colour changes.
#include "console/ansi_bbs.h"

#include "console/glyphs.h"
#include "console/palette.h"

namespace console {
namespace {

constexpr int bright = 8;
constexpr int unknown = 0;

// A blank shows only its background: its foreground need not match, nor be sent.
bool is_blank(const Cell& cell) {
  return cell.glyph == ' ' || cell.glyph == 0x00 || cell.glyph == 0xFF;
}

bool looks_same(const Cell& a, const Cell& b) {
  if (is_blank(a) && is_blank(b)) return background_of(a.attribute) == background_of(b.attribute);
  return a == b;
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

}  // namespace

void AnsiBbsRenderer::move_to(std::string& out, int column, int row) {
  if (column == column_ && row == row_) return;
  // CUP: cursor position, row first.
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
  column_ = column;
  row_ = row;
}

// SGR towards the attribute. Bright foregrounds are bold, and only a reset turns bold
// off, after which both colours are given again: a caller's default colours need not
// be light grey on black.
void AnsiBbsRenderer::select(std::string& out, std::uint8_t attribute, bool blank) {
  int fore = foreground_of(attribute);
  const int back = background_of(attribute);
  if (attribute_ >= 0 && blank) fore = foreground_of(static_cast<std::uint8_t>(attribute_));
  std::string parameters;
  const auto add = [&](int n) {
    if (!parameters.empty()) parameters += ';';
    append_number(parameters, n);
  };
  int shown_fore = attribute_ < 0 ? -1 : foreground_of(static_cast<std::uint8_t>(attribute_));
  int shown_back = attribute_ < 0 ? -1 : background_of(static_cast<std::uint8_t>(attribute_));
  if (attribute_ < 0 || ((shown_fore & bright) && !(fore & bright))) {
    add(0);
    shown_fore = -1;
    shown_back = -1;
  }
  if ((fore & bright) && (shown_fore < 0 || !(shown_fore & bright))) add(1);
  if (shown_fore < 0 || (shown_fore & 0x07) != (fore & 0x07))
    add(30 + palette::ansi_of_vga(fore & 0x07));
  if (shown_back != back) add(40 + palette::ansi_of_vga(back));
  attribute_ = make_attribute(fore, back);
  if (parameters.empty()) return;
  out += "\x1b[";
  out += parameters;
  out += 'm';
}

std::string AnsiBbsRenderer::frame(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = screen.at(column, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
      if (painted_ && looks_same(shown, cell)) continue;
      shown = cell;
      move_to(out, column, row);
      select(out, cell.attribute, is_blank(cell));
      out += static_cast<char>(glyphs::printable_cp437(cell.glyph));
      column_ = column == screen_columns ? unknown : column + 1;
    }
  }
  painted_ = true;
  move_to(out, screen.column, screen.row);
  return out;
}

std::string AnsiBbsRenderer::closing() {
  // ED: erase the whole screen, in the colours SGR 0 gave back; then home.
  painted_ = false;
  attribute_ = -1;
  column_ = row_ = unknown;
  return "\x1b[0m\x1b[2J\x1b[1;1H";
}

}  // namespace console
