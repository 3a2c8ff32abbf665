// Arbitrary bytes as the article data file for kestriad-dat list and verify, in memory:
// the survey never crashes, its keys print without a control byte, and it finds the
// same whether the stream comes in small blocks or in one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/command_line.h"
#include "kestriad-dat/survey.h"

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
  // Blocks of 1 to 64 bytes, as the first byte says, cut lines, CR LF pairs and markers.
  const std::size_t block = 1 + (size == 0 ? 0 : data[0] % 64);
  if (!same(survey, kestriad_dat::survey_stream(stream, block))) std::abort();
  return 0;
}
