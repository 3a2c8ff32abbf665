// Arbitrary bytes as a section source for kestriad-dat pack (its first byte picks a
// paged, typed or index key): pack either refuses it or writes a file the program's
// check accepts, which unpack takes apart into the same source again (unless a line of
// it reads as a marker of its own).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files.h"
#include "features/articles/data_file.h"
#include "fuzz_support.h"
#include "kestriad-dat/pack.h"
#include "kestriad-dat/survey.h"
#include "kestriad-dat/unpack.h"

namespace {

// The source as pack puts it in: CR bytes dropped, a last line given its line end.
std::string as_packed(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\r') text += static_cast<char>(data[i]);
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// A line pack writes as it is but unpack would read as a marker of its own.
bool holds_marker_line(const std::string& text) {
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = text.find('\n', from);
    const std::string line = text.substr(from, to - from);
    if (line == "@END" || line.starts_with("@!")) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-dat-sources");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const names[] = {"COMPLETE.txt", "TH.ans", "ROVEN_SETUP.txt", "7.txt"};
  const char* name = names[size == 0 ? 0 : data[0] % 4];
  const std::uint8_t* source = size == 0 ? data : data + 1;
  const std::size_t source_size = size == 0 ? 0 : size - 1;
  fuzz_support::write_input(name, source, source_size);

  const console::Expected<kestriad_dat::PackResult> packed =
      kestriad_dat::pack_sources(kestriad_dat::list_of_sources({name}), "OUT.DAT");
  if (!packed) return 0;  // a Ctrl-Z in the source
  if (!articles::read_checksum("OUT.DAT").sound()) std::abort();
  kestriad_dat::survey_data_file("OUT.DAT");

  std::error_code ignored;
  std::filesystem::remove_all("out", ignored);
  if (!kestriad_dat::unpack_data_file("OUT.DAT", "out", false)) std::abort();
  const std::string text = as_packed(source, source_size);
  if (holds_marker_line(text)) return 0;
  const console::Expected<std::string> unpacked =
      tools::read_regular_file((std::filesystem::path("out") / name).string());
  if (!unpacked || *unpacked != text) std::abort();
  return 0;
}
