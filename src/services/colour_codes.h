// Pipe colour codes: a bar and two digits inside shown text select a colour
// (01..15 foreground, 16..23 background 0..7).
#pragma once

#include <cstddef>
#include <string_view>

#include "console/base/format.h"

namespace services {

// Working space of 80 bytes; the pager's printing passes each line through it.
constexpr std::size_t scratch_line_size = 80;
extern char scratch_line[scratch_line_size];
void reset_scratch_line();

// Writes an already formatted text, turning the codes into colour changes and leaving
// them off the screen. At most 511 characters are taken, as the work buffer holds.
void show_colour_chars(std::string_view text);

template <class... Args>
void show_colour_text(std::string_view format_text, const Args&... args) {
  show_colour_chars(console::format(format_text, args...));
}

// A copy of source without its codes, behind one space, in destination (zero
// terminated, cut to fit).
void strip_colour_codes(std::string_view source, char* destination, std::size_t size);

}  // namespace services
