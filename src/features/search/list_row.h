// The one-line summary of a BBS that the result browser and the report writer share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "features/search/bbs_record.h"

namespace search {

// How a row ends: redrawn in place, as part of a page on the screen, or in a report.
enum class RowEnd { none, screen, report };

// The list row of record, numbered number.
[[nodiscard]] std::string list_row(const BbsRecord& record, int number, RowEnd end);

// The pieces of that row but its number, unpadded: the name and phone as stored (code
// page 437), the texts of the codes, and the flags as "[AEIRG]" with "-" for each one
// not set.
struct RowColumns {
  std::string name;
  std::string phone;
  std::string_view area;
  std::string_view software;
  std::string flags;
  std::string_view pay;
  std::string_view speed;
};
[[nodiscard]] RowColumns row_columns(const BbsRecord& record);

}  // namespace search
