// bbs.dat as CSV for the people who keep the BBS list: one row per record under a
// header of the field names, flags and codes as numbers, text as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen/glyphs.h"
#include "features/search/bbs_record.h"

namespace kestriad_bbs {

using search::BbsRecord;
using search::record_size;
using search::software_count;

constexpr std::string_view csv_header =
    "name,area_code,phone,software,adult,pay,inet_email,full_inet,rip,max_baud,doom_games,"
    "comment";

// One row, without its line end. Text is read up to its 0 byte and never past its field.
[[nodiscard]] std::string csv_row(const BbsRecord& record);

// The records of a whole CSV text, or the first row that would not fit, by the line it
// starts on.
struct CsvRecords {
  std::vector<BbsRecord> records;
  int error_line = 0;  // 0: no error
  std::string error;
};
[[nodiscard]] CsvRecords parse_bbs_csv(std::string_view text);

using console::glyphs::is_control_byte;

// Code page 437 text as UTF-8, each byte by its glyph.
std::string cp437_to_utf8(std::string_view text);
// The same added to the end of out.
void append_cp437_as_utf8(std::string& out, std::string_view text);

}  // namespace kestriad_bbs
