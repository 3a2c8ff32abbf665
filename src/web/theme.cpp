// The VGA palette as an xterm.js theme, made from the console's own table.
#include "web/theme.h"

#include "console/base/format.h"
#include "console/screen/palette.h"

namespace web {

std::string xterm256_rgb(int index) {
  int red = 0, green = 0, blue = 0;
  if (index >= 232) {
    red = green = blue = 8 + 10 * (index - 232);
  } else if (index >= 16) {
    // The 6 x 6 x 6 cube: level 0 is black, the others 55 + 40 n.
    const auto level = [](int n) { return n == 0 ? 0 : 55 + 40 * n; };
    red = level((index - 16) / 36);
    green = level((index - 16) / 6 % 6);
    blue = level((index - 16) % 6);
  }
  std::string text = "#";
  for (const int value : {red, green, blue}) {
    text += "0123456789abcdef"[value / 16 % 16];
    text += "0123456789abcdef"[value % 16];
  }
  return text;
}

std::string theme_script() {
  // xterm.js's names for ANSI colours 0..15.
  constexpr const char* names[16] = {"black",       "red",           "green",       "yellow",
                                     "blue",        "magenta",       "cyan",        "white",
                                     "brightBlack", "brightRed",     "brightGreen", "brightYellow",
                                     "brightBlue",  "brightMagenta", "brightCyan",  "brightWhite"};
  const auto colour = [](int vga) { return xterm256_rgb(console::palette::xterm256_of_vga[vga]); };
  std::string script = "const kestriadTheme = {\n";
  for (int ansi = 0; ansi < 16; ++ansi) {
    script +=
        console::format("  %s: '%s',\n", names[ansi], colour(console::palette::ansi_of_vga(ansi)));
  }
  // A cleared screen is black and its text light grey, as the door's first frame says.
  script += console::format("  background: '%s',\n  foreground: '%s',\n", colour(0), colour(7));
  script += console::format("  cursor: '%s',\n  cursorAccent: '%s',\n", colour(7), colour(0));
  return script + "};\n";
}

}  // namespace web
