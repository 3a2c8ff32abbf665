// What a far side speaks, for the one frame diff: its colours and how bright is made,
// how a cell's code page 437 value is sent, its cursor strings, how it is cleared, and
// how far a short gap is written over rather than jumped. The local terminal, a BBS
// caller's terminal and a browser's are profiles; a new front end is one more.
#pragma once

#include <string>

#include "console/screen/palette.h"

namespace console::render {

enum class GlyphEncoding {
  utf8,   // every value as its Unicode glyph
  cp437,  // the value itself, but the control range as its ASCII stand-in
  ascii,  // the ASCII stand-in of every value
};

// How the first frame (and the first after the picture was lost) starts.
enum class Clearing {
  // SGR 0, home and erase: the far side's own colours may show in the erased cells
  // (no background-colour erase is assumed), so every cell is drawn after it.
  erase_then_draw_all,
  // Erase in grey on black, which every ANSI-BBS terminal paints, so the cells left
  // blank on black need not be sent; the cursor's place after it is not known.
  erase_in_grey_on_black,
};

struct TerminalProfile {
  palette::ColourDepth depth = palette::ColourDepth::none;
  GlyphEncoding glyphs = GlyphEncoding::utf8;
  std::string hide_cursor;
  std::string show_cursor;
  Clearing clearing = Clearing::erase_then_draw_all;
  // A gap of at most this many unchanged cells on the way to the next change is sent
  // again, when each of its cells can go in the colours already set.
  int longest_refill = 3;
  // Whether closing clears what was drawn (for a BBS or a page to go on) rather than
  // leaving it for the library that gives the terminal back.
  bool clear_on_closing = false;
};

}  // namespace console::render
