// The ANSI console driver that "ansi" loads and "ansi /u" unloads. While it is loaded,
// the standard-output path hands it every byte, and it reads escape sequences as the
// DOS driver did, into the screen model only.
#pragma once

#include <cstdint>

#include "console/escape/csi_parser.h"

namespace console {

// One driver: its parser state, a half-read sequence, the saved position, the wrap mode
// and its own colours, all starting as a fresh load has them.
class AnsiDriver {
 public:
  // One byte of the standard-output path.
  void write(char c);
  // The end of a typed file: a sequence it left half read is forgotten, so that what is
  // written next shows. Colours, wrap mode and the saved position stay.
  void end_input();

  enum class State : std::uint8_t { ground, escape, parameters, quoted };

 private:
  struct FinalBytes;  // the final bytes it knows, each with its handler

  void interpret(char c);
  void dispatch(std::uint8_t byte);
  void print(char c);
  std::uint8_t attribute() const;
  int count_argument(int i) const;

  void cursor_position();
  void cursor_up();
  void cursor_down();
  void cursor_forward();
  void cursor_back();
  void erase_display();
  void erase_line();
  void set_modes(bool on);
  void set_mode();
  void reset_mode();
  void select_graphic_rendition();
  void device_status_report();
  void reassign_keys();
  void save_cursor();
  void restore_cursor();

  State state_ = State::ground;
  CsiParser sequence_;
  int quoted_bytes_ = 0;  // of the quoted string being read
  bool wrap_at_last_column_ = true;
  int saved_column_ = 1;
  int saved_row_ = 1;
  // The driver's own colours, kept apart from the program's as the DOS driver kept
  // them: light grey on black at load, changed only by its sequences.
  int foreground_ = 7;
  int background_ = 0;
};

// The console's driver, loaded by "ansi".
void load_ansi_driver();
// Unloading also forgets a half-read sequence, the saved position, the wrap mode and
// the driver's own colours.
void unload_ansi_driver();
bool ansi_driver_loaded();

// One byte of the standard-output path, with the driver loaded.
void ansi_driver_write(char c);

// The end of a typed file, as AnsiDriver::end_input.
void end_ansi_input();

// Unloaded, in the state a fresh load starts from (used by reset_console and tests).
void reset_ansi_driver();

}  // namespace console
