// What the fuzz targets of file readers share: a scratch directory to run in, the input
// written as the file under test, and a headless console for the run.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/backends/headless_backend.h"
#include "console/console.h"

namespace fuzz_support {

// A fresh folder named for the target in the temporary folder (TMPDIR, which `make fuzz`
// points into build-fuzz/), made the working directory and removed at a normal end. A
// crash leaves it for `make fuzz` to remove.
inline void enter_scratch_directory(const char* target) {
  static std::string folder;
  folder = (std::filesystem::temp_directory_path() / (std::string(target) + "-XXXXXX")).string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

inline void write_input(const char* path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// A reset console over a headless backend for the length of one input.
struct HeadlessConsole {
  console::HeadlessBackend backend;
  HeadlessConsole() {
    console::install_backend(&backend);
    console::reset_console();
  }
  ~HeadlessConsole() { console::install_backend(nullptr); }
};

}  // namespace fuzz_support
