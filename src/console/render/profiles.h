// The far sides the program draws for, each a profile of the one frame diff. The local
// terminal speaks what its terminfo entry and locale say. A BBS caller's terminal speaks
// ANSI-BBS: code page 437 bytes as they are (the control range, which it would act on,
// as ASCII stand-ins), CUP and CUF, SGR 0, 1 and 30-37 / 40-47 with bold for bright. A
// browser tab's terminal (xterm.js, behind the web front) reads UTF-8 and 24-bit colour,
// so it gets every glyph and the palette's own colours.
#pragma once

#include <string>

#include "console/render/profile.h"

namespace console::render {

TerminalProfile terminal_profile(palette::ColourDepth depth, GlyphEncoding glyphs,
                                 std::string hide_cursor, std::string show_cursor);
TerminalProfile ansi_bbs_profile();
TerminalProfile browser_profile();

}  // namespace console::render
