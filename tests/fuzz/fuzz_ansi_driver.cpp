// Arbitrary bytes through the loaded ANSI driver: never a crash, and the cursor and
// colours always stay within what the screen model can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/ansi/ansi_driver.h"
#include "console/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::reset_console();
  console::load_ansi_driver();
  console::write_stdout(std::string_view(reinterpret_cast<const char*>(data), size));
  const console::Screen& s = console::screen();
  if (s.column < 1 || s.column > console::screen_columns || s.row < 1 ||
      s.row > console::screen_rows) {
    std::abort();
  }
  if (s.foreground < 0 || s.foreground > 15 || s.background < 0 || s.background > 7) std::abort();
  return 0;
}
