// The last screen as text for the user's terminal, left behind when the program ends.
#pragma once

#include <optional>
#include <string>

#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace console {

enum class GlyphSet { unicode, ascii };

// Rows 1 to the last one that is not blank, trailing blanks trimmed, each glyph in UTF-8
// (or its ASCII stand-in) and, when colours are wanted, an SGR at each colour change and
// a reset at each row's end.
std::string screen_as_text(const Screen& screen, GlyphSet glyphs,
                           std::optional<palette::ColourDepth> colours);

}  // namespace console
