// The page terminal's colours: the 16 VGA colours of the palette, in the ANSI order in
// which xterm.js names them. The door's frames give every cell its colours in 24-bit
// RGB; the theme paints the page's own parts (the cursor, what is outside the cells).
#pragma once

#include <cstdint>
#include <string>

namespace web {

// A script that defines `kestriadTheme`, an xterm.js theme.
std::string theme_script();

// An RGB value 0xRRGGBB as "#rrggbb".
std::string css_colour(std::uint32_t rgb);

}  // namespace web
