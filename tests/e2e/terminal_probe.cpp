// A test-only program for the end-to-end tests: the terminal backend under the console
// layer, showing its process id, a row of box, block and picture glyphs, and the key
// word of every key it reads (ten to a row), until 'q'. Ctrl-C is a key here, as in the program.
#include <unistd.h>

#include "console/backends/terminal_backend.h"
#include "console/console.h"

int main() {
  console::TerminalBackend terminal;
  console::install_backend(&terminal);
  console::set_break_check(false);
  console::set_text_colour(14);
  console::set_back_colour(1);
  console::print_text("probe %d ready", static_cast<int>(getpid()));
  console::set_text_colour(7);
  console::set_back_colour(0);
  console::print_text("\n\r\xC9\xCD\xBB \x01\x02\x7F \xB0\xB1\xB2\xDB \x82\xE1\n\r");
  for (;;) {
    while (!console::bios_key_ready()) {
    }
    const std::uint16_t key = console::bios_read_key();
    if ((key & 0xFF) == 'q') console::exit_program(0);
    if ((key & 0xFF) == 'w') {
      const int column = console::cursor_column(), row = console::cursor_row();
      console::move_cursor(40, 1);
      console::print_text("wake-ups %-10d", static_cast<int>(terminal.wake_ups()));
      console::move_cursor(column, row);
      continue;
    }
    console::print_text("%-8d", key);  // ten to a row, none split by the wrap
  }
}
