// Keyboard, timer, speaker, clock and the way out, over the installed backend.
#include "console/console.h"

#include <cstdlib>

#include "console/ansi/ansi_driver.h"
#include "console/backends/backend.h"
#include "console/files/file_system.h"
#include "console/files/printer.h"
#include "console/input/keys.h"

namespace console {
namespace {

Backend* installed = nullptr;
bool break_check = true;
// Loops that only ask "is a key there?" must not spin: the first question after any
// pause or key is answered at once, repeated ones wait on the backend. When nothing
// happened since the last question (no drawing, no look at the clock), nothing can
// happen before a key either, so the wait lasts until one comes; a loop that draws or
// reads the clock between its questions keeps its brief waits and so its pace.
bool polled_since_pause = false;
bool clock_read_since_poll = false;
Screen screen_at_poll;
constexpr int repeated_poll_wait_ms = 10;

bool poll_key() {
  const Screen& now = screen();
  int wait = 0;
  if (polled_since_pause) {
    const bool still = !clock_read_since_poll && now == screen_at_poll;
    wait = still ? Backend::until_key : repeated_poll_wait_ms;
  }
  polled_since_pause = true;
  clock_read_since_poll = false;
  screen_at_poll = now;
  installed->present(now);
  return installed->key_ready(wait);
}

std::uint16_t take_key() {
  installed->present(screen());
  polled_since_pause = false;
  const std::uint16_t key = installed->take_key();
  if (break_check && key == keys::ctrl_c) exit_program(0);
  return key;
}

}  // namespace

void install_backend(Backend* backend) {
  installed = backend;
}

Backend& backend() {
  return *installed;
}

bool key_waiting() {
  return poll_key();
}

bool bios_key_ready() {
  return poll_key();
}

int read_char() {
  return take_key() & 0xFF;
}

std::uint16_t bios_read_key() {
  return take_key();
}

void pause_ms(int ms) {
  installed->present(screen());
  polled_since_pause = false;
  installed->sleep_ms(ms);
}

void heed_signals() {
  if (installed != nullptr) installed->heed_signals();
}

void tone_on(int) {
  installed->bell();
}

void tone_off() {}

void set_break_check(bool on) {
  break_check = on;
}

std::time_t time_seconds() {
  clock_read_since_poll = true;
  return installed->now();
}

std::tm local_time() {
  const std::time_t now = time_seconds();
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

void exit_program(int status) {
  // A printout on its way gets a moment to finish; a slow one goes on without the program.
  constexpr int printout_grace_ms = 1000;
  let_printouts_go(printout_grace_ms);
  if (installed != nullptr) installed->leave(status, screen());
  std::exit(status);
}

void reset_console() {
  reset_screen();
  reset_ansi_driver();
  set_printer_only_when_set(false);
  set_data_folder({});
  break_check = true;
  polled_since_pause = false;
  clock_read_since_poll = false;
}

}  // namespace console
