// The changed cells of the screen model as terminal bytes.
#include "console/backends/terminal_frame.h"

#include <utility>

#include "console/base/format.h"
#include "console/screen/glyphs.h"

namespace console {
namespace {

// A gap of unchanged cells this short is written over when it needs no colour change:
// its glyphs cost no more than a cursor move.
constexpr int longest_written_gap = 3;

std::string cursor_position(int col, int row) {
  return format("\x1b[%d;%dH", row, col);  // CUP
}

}  // namespace

TerminalFrame::TerminalFrame(palette::ColourDepth depth, GlyphSet glyphs, std::string hide_cursor,
                             std::string show_cursor)
    : depth_(depth),
      glyphs_(glyphs),
      hide_cursor_(std::move(hide_cursor)),
      show_cursor_(std::move(show_cursor)) {}

namespace {

// Whether a cell drawn with pen a looks like one drawn with pen b. A blank shows only its
// background; without colours it is kept whole, since there its look is all attributes.
bool same_pen_look(const Cell& cell, const palette::Pen& a, const palette::Pen& b,
                   palette::ColourDepth depth) {
  if (is_blank(cell) && depth != palette::ColourDepth::none) return a.back == b.back;
  return a == b;
}

}  // namespace

bool TerminalFrame::same_look(const Cell& a, const Cell& b) const {
  return a.glyph == b.glyph && same_pen_look(a, palette::pen_of(a.attribute, depth_),
                                             palette::pen_of(b.attribute, depth_), depth_);
}

bool TerminalFrame::fits_pen(const Cell& cell) const {
  return pen_known_ && same_pen_look(cell, palette::pen_of(cell.attribute, depth_), pen_, depth_);
}

void TerminalFrame::move_to(std::string& out, int col, int row, const Screen& screen) {
  if (row == row_ && col == column_) return;
  if (row == row_ && column_ > 0 && col > column_ && col - column_ <= longest_written_gap) {
    bool fits = true;
    for (int k = column_; k < col; ++k) fits = fits && fits_pen(screen.at(k, row));
    if (fits) {
      for (int k = column_; k < col; ++k) put(out, screen.at(k, row));
      return;
    }
  }
  std::string move = cursor_position(col, row);
  if (row == row_ && column_ > 0) {
    std::string along = format("\x1b[%dG", col);  // CHA
    if (along.size() < move.size()) move = std::move(along);
    if (col > column_) {
      std::string forward = format("\x1b[%dC", col - column_);  // CUF
      if (forward.size() < move.size()) move = std::move(forward);
    }
  }
  out += move;
  column_ = col;
  row_ = row;
}

void TerminalFrame::set_pen(std::string& out, const Cell& cell) {
  if (fits_pen(cell)) return;
  const palette::Pen target = palette::pen_of(cell.attribute, depth_);
  std::string parameters;
  const bool reset =
      !pen_known_ || (pen_.bold && !target.bold) || (pen_.reverse && !target.reverse);
  const palette::Pen from = reset ? palette::Pen{} : pen_;
  if (reset) parameters += ";0";
  if (target.bold && !from.bold) parameters += ";1";
  if (target.reverse && !from.reverse) parameters += ";7";
  if (target.fore >= 0 && target.fore != from.fore)
    parameters += palette::colour_parameter(target.fore, 30);
  if (target.back >= 0 && target.back != from.back)
    parameters += palette::colour_parameter(target.back, 40);
  out += "\x1b[" + parameters.substr(1) + "m";  // SGR
  pen_ = target;
  pen_known_ = true;
}

void TerminalFrame::put(std::string& out, const Cell& cell) {
  set_pen(out, cell);
  if (glyphs_ == GlyphSet::unicode) {
    glyphs::append_utf8(out, glyphs::unicode_of(cell.glyph));
  } else {
    out += glyphs::ascii_of(cell.glyph);
  }
  // Past the last column a terminal may or may not have wrapped yet: not known.
  column_ = column_ > 0 && column_ < screen_columns ? column_ + 1 : 0;
}

std::string TerminalFrame::frame(const Screen& screen) {
  std::string out;
  const bool whole = !known_;
  if (whole) {
    out += "\x1b[0m\x1b[H\x1b[2J";  // SGR 0, CUP, ED: plain and empty
    pen_ = palette::Pen{};
    pen_known_ = true;
    column_ = row_ = 1;
  }
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_columns; ++col) {
      const Cell& cell = screen.at(col, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * screen_columns + col - 1)];
      if (!whole && same_look(shown, cell)) continue;
      move_to(out, col, row, screen);
      put(out, cell);
      shown = cell;
    }
  }
  const bool visible = screen.cursor_shape == CursorShape::normal;
  if (visible) move_to(out, screen.column, screen.row, screen);
  if (whole || visible != cursor_visible_) out += visible ? show_cursor_ : hide_cursor_;
  cursor_visible_ = visible;
  known_ = true;
  return out;
}

std::string TerminalFrame::plain() const {
  // The cursor goes home too, where the terminal's library last left it.
  return "\x1b[0m\x1b[H" + show_cursor_;
}

}  // namespace console
