// Arbitrary bytes as a file typed by the `type` command, with the ANSI driver loaded and
// without it: never a crash; the screen ends exactly as when the file's DOS text (CR
// bytes dropped, up to the first Ctrl-Z) is written to standard output in one go,
// whatever the reader's pieces cut through: a sequence, a NUL, a long line; and what is
// written after the file shows at the cursor, whatever sequence the file left open.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/ansi/ansi_driver.h"
#include "console/commands.h"
#include "console/console.h"
#include "fuzz_support.h"

namespace {

std::string dos_text(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (const std::uint8_t* byte = data; byte != data + size && *byte != 0x1A; ++byte) {
    if (*byte != '\r') text += static_cast<char>(*byte);
  }
  return text;
}

void start(bool driver) {
  console::reset_console();
  if (driver) console::load_ansi_driver();
}

bool same_screen(const console::Screen& a, const console::Screen& b) {
  return a.cells == b.cells && a.column == b.column && a.row == b.row &&
         a.foreground == b.foreground && a.background == b.background;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-type-command");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("typed.txt", data, size);
  const std::string expected_text = dos_text(data, size);

  for (bool driver : {true, false}) {
    start(driver);
    console::write_stdout(expected_text);
    const console::Screen expected = console::screen();

    start(driver);
    console::run_command("type typed.txt");
    if (!same_screen(console::screen(), expected)) std::abort();

    // Moving the cursor leaves the driver's reading as it was; the top-left cell neither
    // scrolls nor holds back a write, wrap mode or not.
    console::move_cursor(1, 1);
    console::write_stdout("Z");
    if (console::screen().at(1, 1).glyph != 'Z') std::abort();
  }
  return 0;
}
