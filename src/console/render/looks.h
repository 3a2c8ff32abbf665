// A cell as a far side is to show it at its colour depth: its glyph and the pen it is
// drawn with. Without colours a blank takes the look of the text it pads, so a
// highlight's padding is one with its text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/render/profile.h"
#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace console::render {

struct Look {
  std::uint8_t glyph = ' ';
  palette::Pen pen;
};
using Looks = std::array<Look, screen_columns * screen_rows>;

// Every cell of the screen as it is to look at this depth.
void looks_of(const Screen& screen, palette::ColourDepth depth, Looks& looks);

// Two looks a user cannot tell apart: a blank shows only its background, or without
// colours its reverse video.
bool same_look(const Look& a, const Look& b);

// The bytes that draw a cell's value in this encoding.
void append_glyph(std::string& out, std::uint8_t value, GlyphEncoding encoding);

}  // namespace console::render
