// The standard-output path: what the program writes as messages, and what the type
// command writes, lands on the same screen at the same cursor; "\n" leaves as CR LF.
#include "console/console.h"

namespace console {

void write_stdout(std::string_view text) {
  for (char c : text) {
    if (c == '\n') put_char('\r');
    put_char(c);
  }
}

}  // namespace console
