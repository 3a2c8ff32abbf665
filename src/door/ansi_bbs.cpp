// ANSI-BBS output: the cell comparison, the cursor moves and the colour changes.
#include "door/ansi_bbs.h"

#include "console/screen/glyphs.h"
#include "console/screen/palette.h"

namespace door {
namespace {

using console::palette::bright;
constexpr int unknown = 0;
// A cursor move costs six to eight bytes: a gap this short on the row is cheaper sent
// again, when it needs no colour change.
constexpr int longest_refill = 5;
// What the caller's screen holds after the clear that opens the first frame.
constexpr console::Cell cleared{' ', console::make_attribute(7, 0)};

std::size_t index_of(int column, int row) {
  return static_cast<std::size_t>((row - 1) * console::screen_columns + column - 1);
}

}  // namespace

bool AnsiBbsRenderer::sendable_as_is(const console::Cell& cell) const {
  if (attribute_ < 0) return false;
  const auto current = static_cast<std::uint8_t>(attribute_);
  if (console::is_blank(cell))
    return console::background_of(cell.attribute) == console::background_of(current);
  return cell.attribute == current;
}

void AnsiBbsRenderer::put(std::string& out, const console::Cell& cell, int column) {
  out += static_cast<char>(console::glyphs::printable_cp437(cell.glyph));
  column_ = column == console::screen_columns ? unknown : column + 1;
}

// To the cell at column, row: by the glyphs of a short gap when they go as they are,
// else by CUP.
void AnsiBbsRenderer::reach(std::string& out, const console::Screen& screen, int column, int row) {
  if (column == column_ && row == row_) return;
  if (row == row_ && column_ != unknown && column > column_ && column - column_ <= longest_refill) {
    bool refill = true;
    for (int c = column_; c < column && refill; ++c) refill = sendable_as_is(screen.at(c, row));
    if (refill) {
      for (int c = column_; c < column; ++c) put(out, screen.at(c, row), c);
      return;
    }
  }
  // CUP: cursor position, row first.
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  column_ = column;
  row_ = row;
}

// SGR towards the attribute. Bright foregrounds are bold, and only a reset turns bold
// off, after which both colours are given again: a caller's default colours need not
// be light grey on black. A blank on the background shown keeps the foreground shown,
// which it does not use; one that needs a change anyway takes its own, which the cells
// after it are likely to share.
void AnsiBbsRenderer::select(std::string& out, std::uint8_t attribute, bool blank) {
  int fore = console::foreground_of(attribute);
  const int back = console::background_of(attribute);
  int shown_fore =
      attribute_ < 0 ? -1 : console::foreground_of(static_cast<std::uint8_t>(attribute_));
  int shown_back =
      attribute_ < 0 ? -1 : console::background_of(static_cast<std::uint8_t>(attribute_));
  if (blank && shown_back == back) fore = shown_fore;
  std::string parameters;
  const auto add = [&](int n) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(n);
  };
  if (shown_fore < 0 || ((shown_fore & bright) && !(fore & bright))) {
    add(0);
    shown_fore = shown_back = -1;
  }
  if ((fore & bright) && (shown_fore < 0 || !(shown_fore & bright))) add(1);
  if (shown_fore < 0 || (shown_fore & 0x07) != (fore & 0x07)) {
    add(30 + console::palette::ansi_of_vga(fore & 0x07));
  }
  if (shown_back != back) add(40 + console::palette::ansi_of_vga(back));
  attribute_ = console::make_attribute(fore, back);
  if (!parameters.empty()) out += "\x1b[" + parameters + 'm';
}

std::string AnsiBbsRenderer::frame(const console::Screen& screen) {
  std::string out;
  if (!painted_) {
    // ED in known colours: the caller's screen starts blank, so a blank cell is only
    // sent where the model colours it.
    out = "\x1b[0;37;40m\x1b[2J";
    shown_.fill(cleared);
    attribute_ = cleared.attribute;
    column_ = row_ = unknown;
    painted_ = true;
  }
  for (int row = 1; row <= console::screen_rows; ++row) {
    for (int column = 1; column <= console::screen_columns; ++column) {
      const console::Cell& cell = screen.at(column, row);
      console::Cell& shown = shown_[index_of(column, row)];
      if (console::looks_same(shown, cell)) continue;
      reach(out, screen, column, row);
      shown = cell;
      select(out, cell.attribute, console::is_blank(cell));
      put(out, cell, column);
    }
  }
  reach(out, screen, screen.column, screen.row);
  return out;
}

std::string AnsiBbsRenderer::closing() {
  if (!painted_) return {};  // nothing drawn, nothing to clear
  painted_ = false;
  attribute_ = -1;
  column_ = row_ = unknown;
  // SGR 0 first, so that ED clears in the caller's own colours; then home.
  return "\x1b[0m\x1b[2J\x1b[1;1H";
}

}  // namespace door
