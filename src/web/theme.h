// The page terminal's colours: the 16 VGA colours at the xterm-256 values the console
// shows them in, in the ANSI order in which the door's SGR names them.
#pragma once

#include <string>

namespace web {

// A script that defines `kestriadTheme`, an xterm.js theme.
std::string theme_script();

// The RGB value of an xterm-256 colour index, as "#rrggbb".
std::string xterm256_rgb(int index);

}  // namespace web
