// The local terminal's, the ANSI-BBS and the browser profiles.
#include "console/render/profiles.h"

#include <utility>

namespace console::render {
namespace {

// DECTCEM, which the BBS terminals of today and xterm.js all take.
constexpr const char* hide_cursor_dectcem = "\x1b[?25l";
constexpr const char* show_cursor_dectcem = "\x1b[?25h";

}  // namespace

TerminalProfile terminal_profile(palette::ColourDepth depth, GlyphEncoding glyphs,
                                 std::string hide_cursor, std::string show_cursor) {
  return {.depth = depth,
          .glyphs = glyphs,
          .hide_cursor = std::move(hide_cursor),
          .show_cursor = std::move(show_cursor),
          .clearing = Clearing::erase_then_draw_all,
          // A glyph of a box or a block is three bytes in UTF-8.
          .longest_refill = 3,
          // The library that took the terminal over gives it back.
          .clear_on_closing = false};
}

TerminalProfile ansi_bbs_profile() {
  return {.depth = palette::ColourDepth::eight,
          .glyphs = GlyphEncoding::cp437,
          .hide_cursor = hide_cursor_dectcem,
          .show_cursor = show_cursor_dectcem,
          .clearing = Clearing::erase_in_grey_on_black,
          // A cursor move costs four to eight bytes, a glyph one.
          .longest_refill = 5,
          // The BBS takes its caller's screen back.
          .clear_on_closing = true};
}

TerminalProfile browser_profile() {
  TerminalProfile profile = terminal_profile(palette::ColourDepth::rgb, GlyphEncoding::utf8,
                                             hide_cursor_dectcem, show_cursor_dectcem);
  // The page says the session has ended over a cleared screen.
  profile.clear_on_closing = true;
  return profile;
}

}  // namespace console::render
