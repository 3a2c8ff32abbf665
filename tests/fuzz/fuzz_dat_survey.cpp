// Arbitrary bytes as the article data file for kestriad-dat list, verify and unpack:
// the survey never crashes and its keys print without a control byte, and whatever
// unpack accepts, pack of the folder it writes gives back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/files.h"
#include "features/articles/data_file.h"
#include "fuzz_support.h"
#include "kestriad-dat/pack.h"
#include "kestriad-dat/survey.h"
#include "kestriad-dat/unpack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-dat-survey");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("KESTRIAD.DAT", data, size);
  const kestriad_dat::Survey survey = kestriad_dat::survey_data_file("KESTRIAD.DAT");
  if (!survey.opened) std::abort();
  for (const kestriad_dat::SectionEntry& section : survey.sections) {
    for (char c : tools::escaped(section.key)) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        std::abort();
      }
    }
  }
  articles::read_checksum("KESTRIAD.DAT");

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kestriad_dat::Unpacked unpacked = kestriad_dat::unpack_data_file(bytes);
  if (!unpacked.error.empty()) return 0;
  std::error_code ignored;
  std::filesystem::remove_all("out", ignored);
  // Refused when pack would not give the same bytes back; else the folder is there.
  if (kestriad_dat::write_unpacked(unpacked, "out", false, bytes).empty()) {
    std::string error, why;
    const kestriad_dat::PackResult packed =
        kestriad_dat::pack_sources(kestriad_dat::read_order_list("out", error), "AGAIN.DAT");
    if (!error.empty() || !packed.error.empty() ||
        tools::read_regular_file("AGAIN.DAT", why) != std::string(bytes)) {
      std::abort();
    }
  } else if (std::filesystem::exists("out")) {
    std::abort();
  }
  return 0;
}
