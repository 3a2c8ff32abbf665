// Arbitrary bytes as temp.002 through the pager's loader and a round of paging and
// printing: never a crash, every stored piece ends inside its slot, and Escape always
// leaves the screen cleared to 7 on 0.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "features/articles/pager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-pager");
  setenv("KESTRIAD_PRINTER", "/dev/null", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("temp.002", data, size);

  for (const articles::ArticleLine& line : articles::load_article_lines("temp.002")) {
    if (std::memchr(line.data(), 0, line.size()) == nullptr) std::abort();
  }

  namespace keys = console::keys;
  fuzz_support::HeadlessConsole headless;
  console::HeadlessBackend& backend = headless.backend;
  for (std::uint16_t key : {keys::page_down, keys::page_down, keys::f2, keys::page_down, keys::up,
                            keys::home, keys::end, keys::escape}) {
    backend.press(key);
  }
  articles::page_article();
  for (const console::Cell& cell : console::screen().cells) {
    if (cell != console::Cell{' ', console::make_attribute(7, 0)}) std::abort();
  }
  return 0;
}
