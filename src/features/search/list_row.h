// The one-line summary of a BBS that the result browser and the report writer share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace search {

// How a row ends: redrawn in place, as part of a page on the screen, or in a report.
enum class RowEnd { none, screen, report };

// The list row of the record in record_buffer, numbered number.
std::string list_row(int number, RowEnd end);

// "330", "216" or "440" for area codes 0, 1 and 2; empty for any other.
std::string_view area_code_text(std::uint8_t area_code);
// "2400" ... "ISDN" for speed codes 1 to 6; empty for any other.
std::string_view baud_text(std::int8_t max_baud);

}  // namespace search
