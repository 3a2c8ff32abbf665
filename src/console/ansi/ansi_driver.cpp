// The ANSI console driver: a byte parser (a table of states and byte ranges over the
// shared control-sequence collector), a sorted table of the final bytes it knows, and
// the handlers, which change the screen model through the writer in the driver's own
// colours. It never answers anything and never remaps a key: a data file can change
// what is on the screen and nothing else.
#include "console/ansi/ansi_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "console/escape/byte_states.h"
#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace console {
namespace {

using State = AnsiDriver::State;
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

}  // namespace

std::uint8_t AnsiDriver::attribute() const {
  return make_attribute(foreground_, background_);
}

// Counts and positions: missing and 0 both mean 1.
int AnsiDriver::count_argument(int i) const {
  return std::max(1, sequence_.value_or(i, 1));
}

namespace {

int window_width() {
  return screen().window.right - screen().window.left + 1;
}
int window_height() {
  return screen().window.bottom - screen().window.top + 1;
}

}  // namespace

void AnsiDriver::print(char c) {
  // With wrap off, the last column takes every character and the cursor stays on it.
  if (!wrap_at_last_column_ && c != '\n' && c != '\r' && cursor_column() == window_width()) {
    put_char_in_place(c, attribute());
  } else {
    put_char(c, attribute());
  }
}

// CUP / HVP: cursor position. A column is clamped; a row off the screen drops the move,
// as move_cursor does with any position outside the window.
void AnsiDriver::cursor_position() {
  move_cursor(std::min(count_argument(1), window_width()), count_argument(0));
}

// CUU: cursor up, stopping at the top.
void AnsiDriver::cursor_up() {
  move_cursor(cursor_column(), std::max(1, cursor_row() - count_argument(0)));
}

// CUD: cursor down, stopping at the bottom.
void AnsiDriver::cursor_down() {
  move_cursor(cursor_column(), std::min(window_height(), cursor_row() + count_argument(0)));
}

// CUF: cursor forward, stopping at the last column.
void AnsiDriver::cursor_forward() {
  move_cursor(std::min(window_width(), cursor_column() + count_argument(0)), cursor_row());
}

// CUB: cursor back, stopping at the first column.
void AnsiDriver::cursor_back() {
  move_cursor(std::max(1, cursor_column() - count_argument(0)), cursor_row());
}

// ED: erase display. The DOS driver cleared the whole screen whatever the parameter.
void AnsiDriver::erase_display() {
  clear_screen(attribute());
}

// EL: erase from the cursor to the end of the line, in the current colours.
void AnsiDriver::erase_line() {
  erase_to_end_of_line(attribute());
}

// SM / RM: set and reset mode. Only 7, wrap at the last column, means anything here;
// the video modes are not ours to change.
void AnsiDriver::set_modes(bool on) {
  for (int i = 0; i < sequence_.count(); ++i) {
    if (sequence_.value_or(i, 0) == 7) wrap_at_last_column_ = on;
  }
}
void AnsiDriver::set_mode() {
  set_modes(true);
}
void AnsiDriver::reset_mode() {
  set_modes(false);
}

using palette::bright;
using palette::vga_of_ansi;

// SGR: select graphic rendition. Blink (5) is ignored: the model's backgrounds are 0..7,
// so it has nothing to stand for.
void AnsiDriver::select_graphic_rendition() {
  int& foreground = foreground_;
  int& background = background_;
  for (int i = 0; i < sequence_.count(); ++i) {
    const int n = sequence_.value_or(i, 0);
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
      foreground = (foreground & bright) | vga_of_ansi(n - 30);
    } else if (n >= 40 && n <= 47) {
      background = vga_of_ansi(n - 40);
    }
  }
}

// DSR: device status report. Never answered: the answer would arrive as typed keys, and
// a file must never type for the user.
void AnsiDriver::device_status_report() {}

// Key reassignment: parsed whole and dropped, so a file can never remap a key.
void AnsiDriver::reassign_keys() {}

// SCP / RCP: save and restore the cursor position, one slot.
void AnsiDriver::save_cursor() {
  saved_column_ = cursor_column();
  saved_row_ = cursor_row();
}
void AnsiDriver::restore_cursor() {
  move_cursor(saved_column_, saved_row_);
}

struct AnsiDriver::FinalBytes {
  struct FinalByte {
    std::uint8_t byte;
    void (AnsiDriver::*handler)();
  };
  static constexpr FinalByte table[] = {
      {'A', &AnsiDriver::cursor_up},
      {'B', &AnsiDriver::cursor_down},
      {'C', &AnsiDriver::cursor_forward},
      {'D', &AnsiDriver::cursor_back},
      {'H', &AnsiDriver::cursor_position},
      {'J', &AnsiDriver::erase_display},
      {'K', &AnsiDriver::erase_line},
      {'f', &AnsiDriver::cursor_position},
      {'h', &AnsiDriver::set_mode},
      {'l', &AnsiDriver::reset_mode},
      {'m', &AnsiDriver::select_graphic_rendition},
      {'n', &AnsiDriver::device_status_report},
      {'p', &AnsiDriver::reassign_keys},
      {'s', &AnsiDriver::save_cursor},
      {'u', &AnsiDriver::restore_cursor},
  };
  static_assert(std::ranges::is_sorted(table, {}, &FinalByte::byte));
};

// An unknown final byte is what the DOS driver left on the screen of a sequence it did
// not know; the parameters before it vanish.
void AnsiDriver::dispatch(std::uint8_t byte) {
  const auto& table = FinalBytes::table;
  const auto* found = std::ranges::lower_bound(table, byte, {}, &FinalBytes::FinalByte::byte);
  if (found != std::end(table) && found->byte == byte) {
    (this->*found->handler)();
  } else {
    print(static_cast<char>(byte));
  }
}

// One byte through the parser and, at a sequence's end, its handler.
void AnsiDriver::interpret(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  const Row& row = row_for(state_tables[static_cast<std::size_t>(state_)], byte);
  state_ = row.next;
  switch (row.action) {
    case Action::none:
      break;
    case Action::print:
      print(c);
      break;
    case Action::start:
      sequence_.start();
      break;
    case Action::digit:
      sequence_.digit(byte);
      break;
    case Action::separator:
      sequence_.separator();
      break;
    case Action::marker:
      sequence_.marker(byte);
      break;
    case Action::dispatch:
      sequence_.finish(byte);
      dispatch(byte);
      break;
    case Action::open_quote:
      quoted_bytes_ = 0;
      break;
    case Action::quoted_byte:
      if (++quoted_bytes_ == max_quoted_bytes) state_ = State::parameters;
      break;
  }
}

void AnsiDriver::write(char c) {
  interpret(c);
}

void AnsiDriver::end_input() {
  state_ = State::ground;
}

namespace {

// The driver "ansi" loaded; none while it is unloaded.
std::optional<AnsiDriver> loaded_driver;

}  // namespace

void load_ansi_driver() {
  if (!loaded_driver) loaded_driver.emplace();
}

void unload_ansi_driver() {
  reset_ansi_driver();
}

bool ansi_driver_loaded() {
  return loaded_driver.has_value();
}

void ansi_driver_write(char c) {
  loaded_driver->write(c);
}

void end_ansi_input() {
  if (loaded_driver) loaded_driver->end_input();
}

void reset_ansi_driver() {
  loaded_driver.reset();
}

}  // namespace console
