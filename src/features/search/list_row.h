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

}  // namespace search
