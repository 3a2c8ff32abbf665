// Arbitrary bytes as the article data file through the integrity check: it either
// returns or ends the run with 255, and the checksum reading agrees with it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "articles/data_file.h"
#include "console/console.h"
#include "console/headless_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzz-data-file-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen("KESTRIAD.DAT", "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  console::HeadlessBackend backend;
  console::install_backend(&backend);
  console::reset_console();
  std::optional<int> status;
  try {
    articles::verify_data_file();
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  }
  const bool sound = articles::read_checksum("KESTRIAD.DAT").sound();
  if (sound ? status.has_value() : status != 255) std::abort();
  console::install_backend(nullptr);
  return 0;
}
