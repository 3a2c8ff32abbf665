// The ANSI console driver: a byte parser (a table of states and byte ranges over the
// shared control-sequence collector), a sorted table of the final bytes it knows, and
// the handlers, which change the screen model through the writer in the driver's own
// colours. It never answers anything and never remaps a key: a data file can change
// what is on the screen and nothing else.
#include "console/ansi/ansi_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "console/escape/byte_states.h"
#include "console/escape/csi_parser.h"
#include "console/screen/screen.h"

namespace console {
namespace {

enum class State : std::uint8_t { ground, escape, parameters, quoted };
enum class Action : std::uint8_t {
  none,
  print,
  start,
  digit,
  separator,
  marker,
  dispatch,
  open_quote,
  quoted_byte,
};
using Row = Transition<Action, State>;

// ESC inside a sequence starts a new one, so a broken sequence cannot swallow the good
// one after it. Inside a quoted string (key reassignment) every byte is part of the
// string, ';' and letters included, until the closing quote, an ESC, or the longest
// string a key could be given: an unclosed quote must not hide all that follows.
constexpr Row ground_table[] = {
    {0x00, 0x1A, Action::print, State::ground},
    {0x1B, 0x1B, Action::none, State::escape},
    {0x1C, 0xFF, Action::print, State::ground},
};

// ESC followed by anything but '[' is no sequence: the byte is shown, the ESC is not.
constexpr Row escape_table[] = {
    {0x00, 0x1A, Action::print, State::ground}, {0x1B, 0x1B, Action::none, State::escape},
    {0x1C, 0x5A, Action::print, State::ground}, {0x5B, 0x5B, Action::start, State::parameters},
    {0x5C, 0xFF, Action::print, State::ground},
};

// '=' and '?' mark the mode sequences; like the DOS driver we skip them wherever they
// are. Every other byte that is no digit or ';' ends the sequence as its final byte.
constexpr Row parameter_table[] = {
    {0x00, 0x1A, Action::dispatch, State::ground},
    {0x1B, 0x1B, Action::none, State::escape},
    {0x1C, 0x21, Action::dispatch, State::ground},
    {0x22, 0x22, Action::open_quote, State::quoted},
    {0x23, 0x2F, Action::dispatch, State::ground},
    {0x30, 0x39, Action::digit, State::parameters},
    {0x3A, 0x3A, Action::dispatch, State::ground},
    {0x3B, 0x3B, Action::separator, State::parameters},
    {0x3C, 0x3C, Action::dispatch, State::ground},
    {0x3D, 0x3D, Action::marker, State::parameters},
    {0x3E, 0x3E, Action::dispatch, State::ground},
    {0x3F, 0x3F, Action::marker, State::parameters},
    {0x40, 0xFF, Action::dispatch, State::ground},
};

constexpr Row quoted_table[] = {
    {0x00, 0x1A, Action::quoted_byte, State::quoted}, {0x1B, 0x1B, Action::none, State::escape},
    {0x1C, 0x21, Action::quoted_byte, State::quoted}, {0x22, 0x22, Action::none, State::parameters},
    {0x23, 0xFF, Action::quoted_byte, State::quoted},
};
constexpr int max_quoted_bytes = 256;

static_assert(covers_every_byte<Row>(ground_table));
static_assert(covers_every_byte<Row>(escape_table));
static_assert(covers_every_byte<Row>(parameter_table));
static_assert(covers_every_byte<Row>(quoted_table));

constexpr std::array<std::span<const Row>, 4> state_tables = {ground_table, escape_table,
                                                              parameter_table, quoted_table};

struct Driver {
  bool loaded = false;
  State state = State::ground;
  CsiParser sequence;
  int quoted_bytes = 0;  // of the quoted string being read
  bool wrap_at_last_column = true;
  int saved_column = 1;
  int saved_row = 1;
  // The driver's own colours, kept apart from the program's as the DOS driver kept
  // them: light grey on black at load, changed only by its sequences.
  int foreground = 7;
  int background = 0;
};

Driver driver;

std::uint8_t attribute() {
  return make_attribute(driver.foreground, driver.background);
}

// Counts and positions: missing and 0 both mean 1.
int count_argument(int i) {
  return std::max(1, driver.sequence.value_or(i, 1));
}

int window_width() {
  return screen().window.right - screen().window.left + 1;
}
int window_height() {
  return screen().window.bottom - screen().window.top + 1;
}

void print(char c) {
  // With wrap off, the last column takes every character and the cursor stays on it.
  if (!driver.wrap_at_last_column && c != '\n' && c != '\r' && cursor_column() == window_width()) {
    put_char_in_place(c, attribute());
  } else {
    put_char(c, attribute());
  }
}

// CUP / HVP: cursor position. A column is clamped; a row off the screen drops the move,
// as move_cursor does with any position outside the window.
void cursor_position() {
  move_cursor(std::min(count_argument(1), window_width()), count_argument(0));
}

// CUU: cursor up, stopping at the top.
void cursor_up() {
  move_cursor(cursor_column(), std::max(1, cursor_row() - count_argument(0)));
}

// CUD: cursor down, stopping at the bottom.
void cursor_down() {
  move_cursor(cursor_column(), std::min(window_height(), cursor_row() + count_argument(0)));
}

// CUF: cursor forward, stopping at the last column.
void cursor_forward() {
  move_cursor(std::min(window_width(), cursor_column() + count_argument(0)), cursor_row());
}

// CUB: cursor back, stopping at the first column.
void cursor_back() {
  move_cursor(std::max(1, cursor_column() - count_argument(0)), cursor_row());
}

// ED: erase display. The DOS driver cleared the whole screen whatever the parameter.
void erase_display() {
  clear_screen(attribute());
}

// EL: erase from the cursor to the end of the line, in the current colours.
void erase_line() {
  erase_to_end_of_line(attribute());
}

// SM / RM: set and reset mode. Only 7, wrap at the last column, means anything here;
// the video modes are not ours to change.
void set_modes(bool on) {
  for (int i = 0; i < driver.sequence.count(); ++i) {
    if (driver.sequence.value_or(i, 0) == 7) driver.wrap_at_last_column = on;
  }
}
void set_mode() {
  set_modes(true);
}
void reset_mode() {
  set_modes(false);
}

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) in VGA numbers.
constexpr std::array<int, 8> vga_of_ansi = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bright = 8;

// SGR: select graphic rendition. Blink (5) is ignored: the model's backgrounds are 0..7,
// so it has nothing to stand for.
void select_graphic_rendition() {
  int& foreground = driver.foreground;
  int& background = driver.background;
  for (int i = 0; i < driver.sequence.count(); ++i) {
    const int n = driver.sequence.value_or(i, 0);
    if (n == 0) {
      foreground = 7;
      background = 0;
    } else if (n == 1) {
      foreground |= bright;
    } else if (n == 7) {
      // Black on light grey, not a swap of the current colours.
      foreground &= bright;
      background = 7;
    } else if (n == 8) {
      foreground = background;
    } else if (n >= 30 && n <= 37) {
      foreground = (foreground & bright) | vga_of_ansi[static_cast<std::size_t>(n - 30)];
    } else if (n >= 40 && n <= 47) {
      background = vga_of_ansi[static_cast<std::size_t>(n - 40)];
    }
  }
}

// DSR: device status report. Never answered: the answer would arrive as typed keys, and
// a file must never type for the user.
void device_status_report() {}

// Key reassignment: parsed whole and dropped, so a file can never remap a key.
void reassign_keys() {}

// SCP / RCP: save and restore the cursor position, one slot.
void save_cursor() {
  driver.saved_column = cursor_column();
  driver.saved_row = cursor_row();
}
void restore_cursor() {
  move_cursor(driver.saved_column, driver.saved_row);
}

struct FinalByte {
  std::uint8_t byte;
  void (*handler)();
};

constexpr FinalByte final_bytes[] = {
    {'A', cursor_up},
    {'B', cursor_down},
    {'C', cursor_forward},
    {'D', cursor_back},
    {'H', cursor_position},
    {'J', erase_display},
    {'K', erase_line},
    {'f', cursor_position},
    {'h', set_mode},
    {'l', reset_mode},
    {'m', select_graphic_rendition},
    {'n', device_status_report},
    {'p', reassign_keys},
    {'s', save_cursor},
    {'u', restore_cursor},
};
static_assert(std::ranges::is_sorted(final_bytes, {}, &FinalByte::byte));

// An unknown final byte is what the DOS driver left on the screen of a sequence it did
// not know; the parameters before it vanish.
void dispatch(std::uint8_t byte) {
  const auto* found = std::ranges::lower_bound(final_bytes, byte, {}, &FinalByte::byte);
  if (found != std::end(final_bytes) && found->byte == byte) {
    found->handler();
  } else {
    print(static_cast<char>(byte));
  }
}

// One byte through the parser and, at a sequence's end, its handler.
void interpret(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  const Row& row = row_for(state_tables[static_cast<std::size_t>(driver.state)], byte);
  driver.state = row.next;
  switch (row.action) {
    case Action::none:
      break;
    case Action::print:
      print(c);
      break;
    case Action::start:
      driver.sequence.start();
      break;
    case Action::digit:
      driver.sequence.digit(byte);
      break;
    case Action::separator:
      driver.sequence.separator();
      break;
    case Action::marker:
      driver.sequence.marker(byte);
      break;
    case Action::dispatch:
      driver.sequence.finish(byte);
      dispatch(byte);
      break;
    case Action::open_quote:
      driver.quoted_bytes = 0;
      break;
    case Action::quoted_byte:
      if (++driver.quoted_bytes == max_quoted_bytes) driver.state = State::parameters;
      break;
  }
}

}  // namespace

void load_ansi_driver() {
  driver.loaded = true;
}

void unload_ansi_driver() {
  reset_ansi_driver();
}

bool ansi_driver_loaded() {
  return driver.loaded;
}

void ansi_driver_write(char c) {
  interpret(c);
}

void end_ansi_input() {
  driver.state = State::ground;
}

void reset_ansi_driver() {
  driver = Driver{};
}

}  // namespace console
