// A test-only reader of a tmux pane captured with its colours (capture-pane -e -p -N):
// prints each row's text, then each row's colours as VGA values (foreground in hex,
// background; a blank's foreground does not show, so it is "."). Two terminals that
// show one screen in different ways (xterm-256 indices in one, ANSI colours with bold
// for bright in the other) give the same lines when they show the same cells.
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace {

using console::palette::ansi_of_vga;
using console::palette::xterm256_of_vga;

int vga_of_index(int index) {
  if (index < 16) return ansi_of_vga(index & 7) | (index & 8);
  for (int vga = 0; vga < 16; ++vga) {
    if (xterm256_of_vga[vga] == index) return vga;
  }
  return -1;  // not a colour of the program
}

struct Pen {
  int fore = 7, back = 0;
  bool bold = false;
  int shown_fore() const { return fore < 8 && bold ? fore + 8 : fore; }
};

void apply_sgr(Pen& pen, const std::vector<int>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen = Pen{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n >= 30 && n <= 37) {
      pen.fore = ansi_of_vga(n - 30);
    } else if (n == 39) {
      pen.fore = 7;
    } else if (n >= 40 && n <= 47) {
      pen.back = ansi_of_vga(n - 40);
    } else if (n == 49) {
      pen.back = 0;
    } else if (n >= 90 && n <= 97) {
      pen.fore = ansi_of_vga(n - 90) + 8;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? pen.fore : pen.back) = vga_of_index(numbers[i + 2]);
      i += 2;
    }
  }
}

}  // namespace

int main() {
  std::vector<std::string> text, colours;
  Pen pen;  // tmux carries the colours from one row to the next
  for (std::string line; std::getline(std::cin, line) && text.size() < console::screen_rows;) {
    std::string row_text, row_colours;
    int cells = 0;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::vector<int> numbers{0};
        for (i += 2; i < line.size() &&
                     (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ';');
             ++i) {
          if (line[i] == ';') {
            numbers.push_back(0);
          } else {
            numbers.back() = numbers.back() * 10 + (line[i] - '0');
          }
        }
        if (i < line.size() && line[i] == 'm') apply_sgr(pen, numbers);
        ++i;
        continue;
      }
      // One character in UTF-8: its lead byte tells its length.
      const auto lead = static_cast<unsigned char>(line[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string glyph = line.substr(i, length);
      i += length;
      const bool blank = glyph == " " || glyph == "\u00A0";
      row_text += glyph;
      row_colours +=
          blank ? '.' : "0123456789ABCDEF?"[pen.shown_fore() < 0 ? 16 : pen.shown_fore()];
      row_colours += static_cast<char>('0' + (pen.back < 0 ? 9 : pen.back));
      row_colours += ' ';
      ++cells;
    }
    for (; cells < console::screen_columns; ++cells) {
      row_text += ' ';
      row_colours += ".0 ";
    }
    text.push_back(row_text);
    colours.push_back(row_colours);
  }
  for (const auto& row : text) std::cout << row << '\n';
  for (const auto& row : colours) std::cout << row << '\n';
}
