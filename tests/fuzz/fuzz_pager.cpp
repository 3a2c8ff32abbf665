// Arbitrary bytes as temp.002 through the pager's loader and a round of paging and
// printing: never a crash, every stored piece ends inside its slot, and Escape always
// leaves the screen cleared to 7 on 0.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "articles/pager.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/keys.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzz-pager-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  setenv("KESTRIAD_PRINTER", "/dev/null", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen("temp.002", "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  for (const articles::ArticleLine& line : articles::load_article_lines("temp.002")) {
    if (std::memchr(line.data(), 0, line.size()) == nullptr) std::abort();
  }

  namespace keys = console::keys;
  console::HeadlessBackend backend;
  console::install_backend(&backend);
  console::reset_console();
  for (std::uint16_t key : {keys::page_down, keys::page_down, keys::f2, keys::page_down, keys::up,
                            keys::home, keys::end, keys::escape}) {
    backend.press(key);
  }
  articles::page_article();
  for (const console::Cell& cell : console::screen().cells) {
    if (cell != console::Cell{' ', console::make_attribute(7, 0)}) std::abort();
  }
  console::install_backend(nullptr);
  return 0;
}
