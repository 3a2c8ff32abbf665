// Arbitrary bytes as two editions of the record file for kestriad-bbs diff (split at
// the offset the first two bytes give), each read by the program's record reader as the
// tool reads it: every board is paired, added or removed exactly once, an edition
// compared with itself is the same, and the reports never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "kestriad-bbs/bbs_diff.h"
#include "kestriad-bbs/program_records.h"

namespace {

kestriad_bbs::Edition read_edition(std::string_view bytes) {
  fuzz_support::write_input(search::record_file,
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  console::Expected<kestriad_bbs::Edition> edition =
      kestriad_bbs::read_edition(search::record_file);
  if (!edition) std::abort();
  return std::move(*edition);
}

void expect_each_once(const std::vector<std::size_t>& unpaired, std::size_t count,
                      const std::vector<kestriad_bbs::BoardChange>& changed, bool old_side,
                      std::size_t unchanged) {
  std::vector<int> seen(count);
  for (std::size_t n : unpaired) ++seen.at(n);
  for (const kestriad_bbs::BoardChange& change : changed) {
    ++seen.at(old_side ? change.old_record : change.new_record);
  }
  std::size_t once = 0;
  for (int times : seen) {
    if (times > 1) std::abort();
    once += times;
  }
  if (once + unchanged != count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-bbs-diff");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = (data[0] | (data[1] << 8)) % (size - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const kestriad_bbs::Edition old_edition = read_edition(bytes.substr(0, split));
  const kestriad_bbs::Edition new_edition = read_edition(bytes.substr(split));

  const kestriad_bbs::EditionDiff diff = kestriad_bbs::diff_editions(old_edition, new_edition);
  // The boards paired without a change are those of neither list.
  const std::size_t old_unchanged =
      old_edition.records.size() - diff.removed.size() - diff.changed.size();
  const std::size_t new_unchanged =
      new_edition.records.size() - diff.added.size() - diff.changed.size();
  if (old_unchanged != new_unchanged) std::abort();
  expect_each_once(diff.removed, old_edition.records.size(), diff.changed, true, old_unchanged);
  expect_each_once(diff.added, new_edition.records.size(), diff.changed, false, new_unchanged);
  for (const kestriad_bbs::BoardChange& change : diff.changed) {
    if (change.fields.empty()) std::abort();
  }
  if (!kestriad_bbs::diff_editions(old_edition, old_edition).same()) std::abort();
  // The text names every difference, and says nothing of editions that are the same.
  if (kestriad_bbs::diff_text(diff, old_edition, new_edition).empty() != diff.same()) std::abort();
  if (kestriad_bbs::diff_json(diff, old_edition, new_edition).empty()) std::abort();
  return 0;
}
