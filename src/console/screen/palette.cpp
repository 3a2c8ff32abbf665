// Colour choice by terminal capability.
#include "console/screen/palette.h"

#include <cstring>

#include "console/base/format.h"
#include "console/screen/screen.h"

namespace console::palette {

// The tests run from most colours to fewest, so a refused step falls to the next: 256 colours with
// the setting "terminal" fails the first test and gives sixteen. The setting must match exactly,
// and rgb is never the answer here.
ColourDepth choose_depth(int terminal_colours, const char* colours_setting,
                         const char* no_colour_setting) {
  if (no_colour_setting != nullptr && no_colour_setting[0] != '\0') return ColourDepth::none;
  const bool own_colours =
      colours_setting != nullptr && std::strcmp(colours_setting, "terminal") == 0;
  if (terminal_colours >= 256 && !own_colours) return ColourDepth::xterm256;
  if (terminal_colours >= 16) return ColourDepth::sixteen;
  if (terminal_colours >= 8) return ColourDepth::eight;
  return ColourDepth::none;
}

TerminalColour foreground(int vga, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::rgb:
      return {static_cast<int>(vga_rgb[vga & 0x0F]), false};
    case ColourDepth::xterm256:
      return {xterm256_of_vga[vga & 0x0F], false};
    case ColourDepth::sixteen:
      return {ansi_of_vga(vga & 0x0F), false};
    case ColourDepth::eight:
      // Only eight colour numbers exist, so bit 3 travels as bold: light red 12 becomes ANSI 1
      // with bold set.
      return {ansi_of_vga(vga & 0x07), (vga & bright) != 0};
    case ColourDepth::none:
      break;
  }
  return {};
}

// The mask keeps three bits, so a background is never bright and never asks for bold; sixteen and
// eight share the last return.
TerminalColour background(int vga, ColourDepth depth) {
  if (depth == ColourDepth::rgb) return {static_cast<int>(vga_rgb[vga & 0x07]), false};
  if (depth == ColourDepth::xterm256) return {xterm256_of_vga[vga & 0x07], false};
  if (depth == ColourDepth::none) return {};
  return {ansi_of_vga(vga & 0x07), false};
}

namespace {

// The grey a monochrome screen would give each VGA colour (0.299 R + 0.587 G + 0.114 B).
constexpr int grey_of_vga[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                                 85, 104, 185, 205, 136, 155, 236, 255};
// A band this light or lighter reads as a light ground (green, cyan, brown, light grey).
constexpr int light_ground_grey = grey_of_vga[2];
// The colour the screens point with on black.
constexpr int pointing_colour = 12;

}  // namespace

MonoLook mono_look(int foreground_vga, int background_vga) {
  const int fore = foreground_vga & 0x0F;
  const int back = background_vga & 0x07;
  if (back != 0) {
    // Black on light grey (0 against 170) reverses; brown on green (136 against 100) does not, as
    // its text is the lighter.
    const bool dark_on_light =
        grey_of_vga[back] >= light_ground_grey && grey_of_vga[back] > grey_of_vga[fore];
    return {.reverse = fore >= 8 || dark_on_light};
  }
  // Must come before the bold test, which 12 would pass too.
  if (fore == pointing_colour) return {.reverse = true};
  // Dark grey, 8, stays plain.
  return {.bold = fore > 8};
}

Pen pen_of(std::uint8_t attribute, ColourDepth depth) {
  if (depth == ColourDepth::none) {
    // Both colour numbers stay -1, so attributes with the same mono look give equal pens.
    const MonoLook look = mono_look(foreground_of(attribute), background_of(attribute));
    return {.bold = look.bold, .reverse = look.reverse};
  }
  const TerminalColour fore = foreground(foreground_of(attribute), depth);
  return {.fore = fore.index,
          .back = background(background_of(attribute), depth).index,
          .bold = fore.bold};
}

// 30-37 and 90-97 for the 16 ANSI colours (40-47, 100-107 behind), 38;5;N beyond, and
// 38;2;R;G;B for an RGB value.
std::string colour_parameter(int index, int base, ColourDepth depth) {
  // Tested first, because a small RGB value such as black's 0 would otherwise pass for an ANSI
  // number. The index must not be negative: sgr_for checks that before calling.
  if (depth == ColourDepth::rgb) {
    return format(";%d;2;%d;%d;%d", base + 8, index >> 16 & 0xFF, index >> 8 & 0xFF, index & 0xFF);
  }
  if (index < 8) return format(";%d", base + index);
  // Index 12 as a foreground gives 30 + 60 + 12 - 8 = 94.
  if (index < 16) return format(";%d", base + 60 + index - 8);
  return format(";%d;5;%d", base + 8, index);
}

// White on blue (0x1F) at eight colours gives 0;1;37;44.
std::string sgr_for(std::uint8_t attribute, ColourDepth depth) {
  const Pen pen = pen_of(attribute, depth);
  std::string text = "\x1b[0";
  if (pen.bold) text += ";1";
  if (pen.reverse) text += ";7";
  if (pen.fore >= 0) text += colour_parameter(pen.fore, 30, depth);
  // The test is on the attribute, since black's pen.back is a real number too, such as 16 at
  // xterm256.
  if (background_of(attribute) != 0 && pen.back >= 0) text += colour_parameter(pen.back, 40, depth);
  return text + "m";
}

}  // namespace console::palette
