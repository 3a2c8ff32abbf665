// Arbitrary bytes as the article data file through the integrity check: it either
// returns or ends the run with 255, and the checksum reading agrees with it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "features/articles/data_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-data-file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("KESTRIAD.DAT", data, size);

  fuzz_support::HeadlessConsole headless;
  const articles::DataFileStatus status = articles::verify_data_file();
  const bool sound = articles::read_checksum("KESTRIAD.DAT").sound();
  if (sound ? status.fatal() : status.exit_status() != 255) std::abort();
  return 0;
}
