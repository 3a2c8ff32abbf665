// The standard-output path: what the program writes as messages, and what the type
// command writes, lands on the same screen at the same cursor; "\n" leaves as CR LF.
// While the ANSI driver is loaded, it sees every byte first.
#include "console/ansi/ansi_driver.h"
#include "console/console.h"

namespace console {
namespace {

void send(char c) {
  if (ansi_driver_loaded()) {
    ansi_driver_write(c);
  } else {
    put_char(c);
  }
}

}  // namespace

void write_stdout(std::string_view text) {
  for (char c : text) {
    if (c == '\n') send('\r');
    send(c);
  }
}

}  // namespace console
