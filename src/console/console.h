// The console operations the program layers use: the screen writer, the keyboard,
// the timer, the speaker, the standard-output path, commands and the way out.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "console/base/format.h"
#include "console/base/signal_check.h"
#include "console/screen/screen.h"

namespace console {

// Keyboard. Each of these first shows the model, since the program is about to wait.
bool key_waiting();             // a key waits; not taken
int read_char();                // waits for a key, takes it; its character (0 if none)
bool bios_key_ready();          // same test as key_waiting
std::uint16_t bios_read_key();  // waits for a key, takes it: scan << 8 | character

void pause_ms(int ms);
void tone_on(int hertz);
void tone_off();
// With break checking on, Ctrl-C read from the keyboard ends the run as DOS did.
void set_break_check(bool on);

// The current time of day, and the time in seconds, from the backend's clock.
std::time_t time_seconds();
std::tm local_time();

// The standard-output path: "\n" goes out as CR LF.
void write_stdout(std::string_view text);
template <class... Args>
void print_stdout(std::string_view format_text, const Args&... args) {
  write_stdout(format(format_text, args...));
}

// Ends the process with this status, giving the terminal back first.
[[noreturn]] void exit_program(int status);

// Back to the state at start (used at start-up and by tests).
void reset_console();

}  // namespace console
