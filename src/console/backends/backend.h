// What shows the screen model and supplies keys and time: the terminal (ncursesw) or
// the headless twin used by tests. The console layer owns the installed backend.
#pragma once

#include <cstdint>
#include <ctime>

#include "console/screen/screen.h"

namespace console {

class Backend {
 public:
  virtual ~Backend() = default;
  // Make the real display show the model (only what changed need be sent).
  virtual void present(const Screen& screen) = 0;
  // True when a key waits; waits at most wait_ms for one to arrive, or with until_key
  // as long as it takes (a signal still ends the run). Never takes it.
  virtual bool key_ready(int wait_ms) = 0;
  static constexpr int until_key = -1;
  // Waits for the next key and takes it: a BIOS key word (scan code high, char low).
  virtual std::uint16_t take_key() = 0;
  virtual void sleep_ms(int ms) = 0;
  // Ends the run at once when a signal from outside asked for that; else does nothing.
  virtual void heed_signals() {}
  virtual void bell() = 0;
  virtual std::time_t now() = 0;
  // Gives the display back and ends the run with this status. The last screen's
  // non-blank rows stay readable where the display allows it.
  [[noreturn]] virtual void leave(int status, const Screen& screen) = 0;
};

// Installs the backend the console uses from now on (not owned). Tests install a
// headless one; the program installs the terminal.
void install_backend(Backend* backend);
Backend& backend();

}  // namespace console
