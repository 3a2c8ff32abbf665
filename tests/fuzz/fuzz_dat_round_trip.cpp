// Arbitrary bytes as the article data file for kestriad-dat unpack: whatever the file,
// pack of the folder unpack writes gives back the same bytes. Files and folders by
// nature, so slower than the readers' targets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "features/articles/data_file.h"
#include "fuzz_support.h"
#include "kestriad-dat/pack.h"
#include "kestriad-dat/unpack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-dat-round-trip");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Line 1 comes back as the checksum line pack writes when unpack says it is not that.
  fuzz_support::write_input("KESTRIAD.DAT", data, size);
  std::error_code ignored;
  std::filesystem::remove_all("out", ignored);
  const console::Expected<std::vector<std::string>> unpacked =
      kestriad_dat::unpack_data_file("KESTRIAD.DAT", "out", false);
  if (!unpacked) std::abort();
  const console::Expected<kestriad_dat::PackList> list = kestriad_dat::read_order_list("out");
  if (!list || !kestriad_dat::pack_sources(*list, "AGAIN.DAT")) std::abort();
  bool line_one_differs = false;
  for (const std::string& warning : *unpacked) line_one_differs |= warning.starts_with("1: line 1");
  const console::Expected<std::string> again = tools::read_regular_file("AGAIN.DAT");
  if (!again) std::abort();
  if (line_one_differs ? !articles::read_checksum("AGAIN.DAT").sound()
                       : *again != std::string(reinterpret_cast<const char*>(data), size)) {
    std::abort();
  }
  return 0;
}
