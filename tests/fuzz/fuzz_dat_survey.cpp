// Arbitrary bytes as the article data file for kestriad-dat list, verify and unpack:
// the survey never crashes, its keys print without a control byte and it finds the same
// whether the stream comes in small blocks or in one, and pack of the folder unpack
// writes gives back the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

bool same(const kestriad_dat::Survey& a, const kestriad_dat::Survey& b) {
  if (a.checksum.stated != b.checksum.stated || a.checksum.sum != b.checksum.sum ||
      a.sections.size() != b.sections.size() || a.warnings.size() != b.warnings.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.sections.size(); ++k) {
    const kestriad_dat::SectionEntry &x = a.sections[k], &y = b.sections[k];
    if (x.key != y.key || x.line != y.line || x.body_lines != y.body_lines ||
        x.has_end != y.has_end || x.found_line != y.found_line) {
      return false;
    }
  }
  for (std::size_t k = 0; k < a.warnings.size(); ++k) {
    if (a.warnings[k].line != b.warnings[k].line || a.warnings[k].text != b.warnings[k].text) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view stream = bytes.substr(0, bytes.find('\x1a'));
  const kestriad_dat::Survey survey = kestriad_dat::survey_stream(stream, stream.size() + 1);
  for (const kestriad_dat::SectionEntry& section : survey.sections) {
    for (char c : tools::escaped(section.key)) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        std::abort();
      }
    }
  }
  if (!same(survey, kestriad_dat::survey_stream(stream, 7))) std::abort();

  // Whatever the file, unpack writes a folder that pack turns into the same bytes, line 1
  // aside when unpack says it is not the checksum line pack writes.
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
