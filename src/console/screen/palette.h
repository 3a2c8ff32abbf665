// The 16 VGA colours as a terminal shows them, chosen once by what the terminal can do:
// the palette's own RGB where the far side takes 24-bit colour (a browser terminal),
// fixed xterm-256 indices that no user theme changes, the ANSI colours on a 16-colour
// terminal, or bold for bright where only eight exist. The palette itself is never
// changed.
#pragma once

#include <cstdint>
#include <string>

namespace console::palette {

enum class ColourDepth { none, eight, sixteen, xterm256, rgb };

// From the number of colours the terminal offers, the value of KESTRIAD_COLOURS and that
// of NO_COLOR (each nullptr when unset): "terminal" asks for the terminal's own 16
// colours; a NO_COLOR that is set and not empty asks for none, as on a monochrome one.
ColourDepth choose_depth(int terminal_colours, const char* colours_setting,
                         const char* no_colour_setting);

inline constexpr int xterm256_of_vga[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                            240, 63, 83, 87, 203, 207, 227, 231};

// The VGA palette itself, as 0xRRGGBB: what a 24-bit far side is told to paint, and
// what every page a browser shows (the guide's and the published ones) paints a cell in.
inline constexpr std::uint32_t vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The bright half of the 16 colours: bit 3 of a foreground.
inline constexpr int bright = 0x08;

// ANSI colour order has red and blue the other way round from VGA.
constexpr int ansi_of_vga(int vga) {
  return (vga & bright) | ((vga & 0x01) << 2) | (vga & 0x02) | ((vga & 0x04) >> 2);
}
// The swap is its own inverse.
constexpr int vga_of_ansi(int ansi) {
  return ansi_of_vga(ansi);
}

struct TerminalColour {
  // The terminal's colour number, or at ColourDepth::rgb the colour's 0xRRGGBB; -1: none
  // (the terminal's default).
  int index = -1;
  bool bold = false;
};

TerminalColour foreground(int vga, ColourDepth depth);
TerminalColour background(int vga, ColourDepth depth);

// Without colours at all, every highlight must still stand out at a glance, by reverse
// video against its neighbours, never by bold alone: bold is not drawn everywhere. The
// screens highlight with bright text on a band of colour (the open menu's name, the
// selected pull-down item, both white on blue, among black-on-blue names and brown
// items on black), with dark text on light grey (the selected search option among
// green-on-blue labels), and, on black, with light red (the highlighted result row among
// white ones). So those are reverse video; other light text on black is bold, the rest
// plain. A blank's look is settled by the frame writer, from the text it pads.
struct MonoLook {
  bool bold = false;
  bool reverse = false;
};

MonoLook mono_look(int foreground_vga, int background_vga);

// How a terminal is told to show a cell's colours at this depth: its colour numbers
// (-1: none) and the attributes that stand for what colours cannot say.
struct Pen {
  int fore = -1;
  int back = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

Pen pen_of(std::uint8_t attribute, ColourDepth depth);

// The SGR parameter, with its leading ';', that selects a TerminalColour's index at this
// depth as a foreground (base 30) or a background (base 40).
std::string colour_parameter(int index, int base, ColourDepth depth);

// The SGR sequence that selects a cell's colours after a full reset, for text left in
// the user's terminal: background 0 stays the terminal's own background.
std::string sgr_for(std::uint8_t attribute, ColourDepth depth);

}  // namespace console::palette
