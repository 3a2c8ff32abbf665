// Arbitrary bytes as a record file for kestriad-bbs to-csv, export and check, read by
// the program's record reader as the tool reads it: never a crash, never a control byte
// in the text outputs, and every CSV row of a record without control bytes reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "kestriad-bbs/bbs_check.h"
#include "kestriad-bbs/bbs_csv.h"
#include "kestriad-bbs/bbs_export.h"
#include "kestriad-bbs/program_records.h"

namespace {

// Only line ends (and the tabs of the phones format) may stand below a space.
void expect_no_control_bytes(const std::string& text, bool tabs) {
  for (char c : text) {
    const auto value = static_cast<unsigned char>(c);
    if (c == '\n' || (tabs && c == '\t')) continue;
    if (value < 0x20 || value == 0x7F) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-bbs-export");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::write_input(search::record_file, data, size);
  console::Expected<kestriad_bbs::Edition> edition =
      kestriad_bbs::read_edition(search::record_file);
  if (!edition) std::abort();
  const std::vector<search::BbsRecord>& records = edition->records;
  const std::vector<bool>& listed = edition->listed;
  if (records.size() != size / search::record_size || listed.size() != records.size()) std::abort();

  for (const search::BbsRecord& record : records) {
    const std::string row = kestriad_bbs::csv_row(record);
    expect_no_control_bytes(row, false);
    const kestriad_bbs::CsvRecords back =
        kestriad_bbs::parse_bbs_csv(std::string(kestriad_bbs::csv_header) + "\n" + row + "\n");
    // A row that reads back gives the record's text and codes; one that does not is a
    // record the check reports.
    if (back.error_line == 0 && kestriad_bbs::csv_row(back.records.at(0)) != row) std::abort();
    if (back.error_line != 0 &&
        kestriad_bbs::check_bbs_file(
            std::string_view(reinterpret_cast<const char*>(&record), sizeof record))
            .empty()) {
      std::abort();
    }
  }
  for (auto format : {kestriad_bbs::ExportFormat::json, kestriad_bbs::ExportFormat::csv,
                      kestriad_bbs::ExportFormat::lst, kestriad_bbs::ExportFormat::phones}) {
    for (bool all : {false, true}) {
      const std::string out = kestriad_bbs::export_boards(records, listed, format, all);
      expect_no_control_bytes(out, format == kestriad_bbs::ExportFormat::phones ||
                                       format == kestriad_bbs::ExportFormat::lst);
    }
  }
  kestriad_bbs::check_bbs_file(bytes);
  return 0;
}
