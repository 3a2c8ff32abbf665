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
// pause is answered at once, repeated ones wait briefly on the backend.
bool polled_since_pause = false;
constexpr int repeated_poll_wait_ms = 10;

bool poll_key() {
  installed->present(screen());
  const int wait = polled_since_pause ? repeated_poll_wait_ms : 0;
  polled_since_pause = true;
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
  return installed->now();
}

std::tm local_time() {
  const std::time_t now = installed->now();
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

void exit_program(int status) {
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
}

}  // namespace console
