// The two readers of pipe colour codes: the screen writer and the printer's stripper.
// Both work with a hide counter: after a code's bar, the next two characters that are
// not bars stay off the output.
#include "services/colour_codes.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "console/screen/screen.h"

namespace services {

char scratch_line[scratch_line_size] = {};

void reset_scratch_line() {
  std::fill(std::begin(scratch_line), std::end(scratch_line), '\0');
}

namespace {
constexpr std::size_t work_buffer_limit = 511;

// The colour change for a bar followed by a and b, where a is '0', '1' or '2'.
void apply_code(char a, char b) {
  if (b < '0' || b > '9') return;
  const int digit = b - '0';
  if (a == '0' && digit >= 1) {
    console::set_text_colour(digit);
  } else if (a == '1') {
    if (digit <= 5) {
      console::set_text_colour(10 + digit);
    } else {
      console::set_back_colour(digit - 6);
    }
  } else if (a == '2' && digit <= 3) {
    console::set_back_colour(4 + digit);
  }
}
}  // namespace

void show_colour_chars(std::string_view text) {
  if (text.size() > work_buffer_limit) text = text.substr(0, work_buffer_limit);
  // Past the end reads as the terminating zero of the work buffer.
  auto char_at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  int hide = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '|') {
      const char a = char_at(i + 1);
      if (a == '0' || a == '1' || a == '2') {
        apply_code(a, char_at(i + 2));
        hide = 2;
      }
      continue;
    }
    if (i == 0 || hide == 0) console::put_char(c);
    if (hide > 0) --hide;
  }
}

void strip_colour_codes(std::string_view source, char* destination, std::size_t size) {
  if (size == 0) return;
  std::string result = " ";
  int hide = 1;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '|') {
      hide = 2;
      continue;
    }
    if (i == 0 || hide == 0) result += source[i];
    if (hide > 0) --hide;
  }
  const std::size_t length = std::min(result.size(), size - 1);
  result.copy(destination, length);
  destination[length] = '\0';
}

}  // namespace services
