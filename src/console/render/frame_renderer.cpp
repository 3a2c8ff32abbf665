// The changed cells of the screen model as a far side's bytes.
#include "console/render/frame_renderer.h"

#include "console/base/format.h"

namespace console::render {
namespace {

std::size_t index_of(int col, int row) {
  return static_cast<std::size_t>((row - 1) * screen_columns + col - 1);
}

}  // namespace

void FrameRenderer::start(std::string& out) {
  shown_.drawn = true;
  if (profile_.clearing == Clearing::erase_then_draw_all) {
    out += "\x1b[0m\x1b[H\x1b[2J";  // SGR 0, CUP, ED: plain and empty
    shown_.pen = palette::Pen{};
    shown_.pen_known = true;
    shown_.column = shown_.row = 1;
    return;
  }
  // ED in known colours: the far side starts blank, so a blank cell is only sent where
  // the model colours it.
  const Look cleared{' ', palette::pen_of(make_attribute(7, 0), profile_.depth)};
  shown_.pen_known = false;
  set_pen(out, cleared.pen);
  out += "\x1b[2J";  // ED
  shown_.cells.fill(cleared);
  shown_.column = shown_.row = 0;  // ED homes the cursor on some terminals, not on all
}

bool FrameRenderer::fits_pen(const Look& look) const {
  return shown_.pen_known && same_look(look, Look{look.glyph, shown_.pen});
}

void FrameRenderer::move_to(std::string& out, int col, int row) {
  if (row == shown_.row && col == shown_.column) return;
  const bool forward = row == shown_.row && shown_.column > 0 && col > shown_.column;
  if (forward && col - shown_.column <= profile_.longest_refill) {
    bool fits = true;
    for (int k = shown_.column; k < col; ++k)
      fits = fits && fits_pen(shown_.cells[index_of(k, row)]);
    if (fits) {
      for (int k = shown_.column; k < col; ++k) put(out, shown_.cells[index_of(k, row)]);
      return;
    }
  }
  // Forward on the row, CUF, which a VT100 and ANSI.SYS have too (there is no CHA there,
  // and it would be no shorter: the distance never has more digits than the column);
  // anywhere else, CUP.
  if (forward) {
    out += format("\x1b[%dC", col - shown_.column);  // CUF
  } else {
    out += format("\x1b[%d;%dH", row, col);  // CUP
  }
  shown_.column = col;
  shown_.row = row;
}

// Only a reset turns bold or reverse off, after which both colours are given again: the
// far side's own default colours are not known.
void FrameRenderer::set_pen(std::string& out, const palette::Pen& target) {
  const palette::Pen& pen = shown_.pen;
  std::string parameters;
  const bool reset =
      !shown_.pen_known || (pen.bold && !target.bold) || (pen.reverse && !target.reverse);
  const palette::Pen from = reset ? palette::Pen{} : pen;
  if (reset) parameters += ";0";
  if (target.bold && !from.bold) parameters += ";1";
  if (target.reverse && !from.reverse) parameters += ";7";
  if (target.fore >= 0 && target.fore != from.fore)
    parameters += palette::colour_parameter(target.fore, 30, profile_.depth);
  if (target.back >= 0 && target.back != from.back)
    parameters += palette::colour_parameter(target.back, 40, profile_.depth);
  if (!parameters.empty()) out += "\x1b[" + parameters.substr(1) + "m";  // SGR
  shown_.pen = target;
  shown_.pen_known = true;
}

void FrameRenderer::put(std::string& out, const Look& look) {
  if (!fits_pen(look)) set_pen(out, look.pen);
  append_glyph(out, look.glyph, profile_.glyphs);
  // Past the last column a terminal may or may not have wrapped yet: not known.
  const int col = shown_.column;
  shown_.column = col > 0 && col < screen_columns ? col + 1 : 0;
}

std::string FrameRenderer::frame(const Screen& screen) {
  std::string out;
  const bool whole = !shown_.known;
  if (whole) start(out);
  const bool draw_all = whole && profile_.clearing == Clearing::erase_then_draw_all;
  looks_of(screen, profile_.depth, wanted_);
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_columns; ++col) {
      const std::size_t k = index_of(col, row);
      if (!draw_all && same_look(shown_.cells[k], wanted_[k])) continue;
      move_to(out, col, row);
      // Shown first: a gap written over on the way to a later cell is read from there.
      shown_.cells[k] = wanted_[k];
      put(out, shown_.cells[k]);
    }
  }
  const bool visible = screen.cursor_shape == CursorShape::normal;
  if (visible) move_to(out, screen.column, screen.row);
  if (whole || visible != shown_.cursor_visible) {
    out += visible ? profile_.show_cursor : profile_.hide_cursor;
  }
  shown_.cursor_visible = visible;
  shown_.known = true;
  return out;
}

std::string FrameRenderer::closing() {
  if (profile_.clear_on_closing && !shown_.drawn) return {};
  const bool clear = profile_.clear_on_closing;
  shown_ = FarSide{};
  // SGR 0 first, so that ED clears in the far side's own colours; then home, where a
  // terminal's library last left the cursor too.
  return std::string("\x1b[0m") + (clear ? "\x1b[2J" : "") + "\x1b[H" + profile_.show_cursor;
}

}  // namespace console::render
