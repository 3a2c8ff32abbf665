// Arbitrary text as the CSV form of the record file: never a crash, and whatever is
// accepted gives the same records when written out and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kestriad-bbs/bbs_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestriad_bbs::CsvRecords first =
      kestriad_bbs::parse_bbs_csv(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first.error_line != 0) {
    if (!first.records.empty()) std::abort();  // a refusal keeps nothing
    return 0;
  }

  std::string again = std::string(kestriad_bbs::csv_header) + "\n";
  for (const search::BbsRecord& record : first.records)
    again += kestriad_bbs::csv_row(record) + "\n";
  const kestriad_bbs::CsvRecords second = kestriad_bbs::parse_bbs_csv(again);
  if (second.error_line != 0 || second.records.size() != first.records.size()) std::abort();
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    if (std::memcmp(&first.records[i], &second.records[i], sizeof(search::BbsRecord)) != 0) {
      std::abort();
    }
  }
  return 0;
}
