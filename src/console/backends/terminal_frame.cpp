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

// Without colours a blank's own colours say nothing of its look: it pads the text next to
// it in its row (left first, else right), through blanks of its kind: on a band of colour
// the same background, on black the very colours it was written in. A blank that pads
// nothing on black stays plain, whatever it was cleared in.
void TerminalFrame::look_at(const Screen& screen) {
  for (int row = 1; row <= screen_rows; ++row) {
    Look* const looks = &wanted_[static_cast<std::size_t>((row - 1) * screen_columns)];
    for (int col = 1; col <= screen_columns; ++col) {
      const Cell& cell = screen.at(col, row);
      looks[col - 1] = {cell.glyph, palette::pen_of(cell.attribute, depth_)};
    }
    if (depth_ != palette::ColourDepth::none) continue;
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
          padded[col - 1] = palette::pen_of(text->attribute, depth_).reverse ? 1 : 0;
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

bool TerminalFrame::same_look(const Look& a, const Look& b) const {
  if (a.glyph != b.glyph) return false;
  // A blank shows only its background, or without colours its reverse video.
  if (is_blank(Cell{a.glyph})) return a.pen.back == b.pen.back && a.pen.reverse == b.pen.reverse;
  return a.pen == b.pen;
}

bool TerminalFrame::fits_pen(const Look& look) const {
  return pen_known_ && same_look(look, Look{look.glyph, pen_});
}

void TerminalFrame::move_to(std::string& out, int col, int row) {
  if (row == row_ && col == column_) return;
  if (row == row_ && column_ > 0 && col > column_ && col - column_ <= longest_written_gap) {
    bool fits = true;
    const auto shown_at = [&](int k) -> const Look& {
      return shown_[static_cast<std::size_t>((row - 1) * screen_columns + k - 1)];
    };
    for (int k = column_; k < col; ++k) fits = fits && fits_pen(shown_at(k));
    if (fits) {
      for (int k = column_; k < col; ++k) put(out, shown_at(k));
      return;
    }
  }
  // Forward on the row, CUF, which a VT100 has too (it has no CHA, which would be no
  // shorter: the distance never has more digits than the column); anywhere else, CUP.
  if (row == row_ && column_ > 0 && col > column_) {
    out += format("\x1b[%dC", col - column_);  // CUF
  } else {
    out += cursor_position(col, row);
  }
  column_ = col;
  row_ = row;
}

void TerminalFrame::set_pen(std::string& out, const Look& look) {
  if (fits_pen(look)) return;
  const palette::Pen& target = look.pen;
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

void TerminalFrame::put(std::string& out, const Look& look) {
  set_pen(out, look);
  if (glyphs_ == GlyphSet::unicode) {
    glyphs::append_utf8(out, glyphs::unicode_of(look.glyph));
  } else {
    out += glyphs::ascii_of(look.glyph);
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
  look_at(screen);
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_columns; ++col) {
      const std::size_t k = static_cast<std::size_t>((row - 1) * screen_columns + col - 1);
      if (!whole && same_look(shown_[k], wanted_[k])) continue;
      move_to(out, col, row);
      // Shown first: a gap written over on the way to a later cell is read from there.
      shown_[k] = wanted_[k];
      put(out, shown_[k]);
    }
  }
  const bool visible = screen.cursor_shape == CursorShape::normal;
  if (visible) move_to(out, screen.column, screen.row);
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
