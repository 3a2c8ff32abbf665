// The VGA palette as an xterm.js theme, made from the console's own table.
#include "web/theme.h"

#include "console/base/format.h"
#include "console/screen/palette.h"

namespace web {

std::string css_colour(std::uint32_t rgb) {
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) text += "0123456789abcdef"[rgb >> shift & 0x0F];
  return text;
}

std::string theme_script() {
  // xterm.js's names for ANSI colours 0..15.
  constexpr const char* names[16] = {"black",       "red",           "green",       "yellow",
                                     "blue",        "magenta",       "cyan",        "white",
                                     "brightBlack", "brightRed",     "brightGreen", "brightYellow",
                                     "brightBlue",  "brightMagenta", "brightCyan",  "brightWhite"};
  const auto colour = [](int vga) { return css_colour(console::palette::vga_rgb[vga]); };
  std::string script = "const kestriadTheme = {\n";
  for (int ansi = 0; ansi < 16; ++ansi) {
    script +=
        console::format("  %s: '%s',\n", names[ansi], colour(console::palette::vga_of_ansi(ansi)));
  }
  // A cleared screen is black and its text light grey.
  script += console::format("  background: '%s',\n  foreground: '%s',\n", colour(0), colour(7));
  script += console::format("  cursor: '%s',\n  cursorAccent: '%s',\n", colour(7), colour(0));
  return script + "};\n";
}

}  // namespace web
