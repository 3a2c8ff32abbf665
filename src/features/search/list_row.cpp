// The list row.
#include "features/search/list_row.h"

#include <algorithm>
#include <charconv>

#include "console/base/format.h"
#include "console/screen/glyphs.h"
#include "console/screen/screen.h"
#include "features/search/bbs_record.h"
#include "features/search/record_codes.h"

namespace search {

namespace {

// Appends text and then spaces up to width columns, as "%-*s" would.
void append_padded(std::string& row, std::string_view text, std::size_t width) {
  row += text;
  if (text.size() < width) row.append(width - text.size(), ' ');
}

// A record's text field, padded. In a report a control byte (CR, LF, a form feed ...)
// would break or end its line: there it stands as a space. The screen shows every byte
// as its picture.
void append_row_text(std::string& row, std::string_view field, std::size_t width, RowEnd end) {
  const std::size_t start = row.size();
  append_padded(row, field, width);
  if (end != RowEnd::report) return;
  std::replace_if(
      row.begin() + static_cast<std::ptrdiff_t>(start), row.end(),
      [](char c) { return console::glyphs::is_control_byte(static_cast<unsigned char>(c)); }, ' ');
}

}  // namespace

RowColumns row_columns(const BbsRecord& r) {
  RowColumns columns{std::string(console::field_text(r.name)),
                     std::string(console::field_text(r.phone)),
                     area_codes.of(r.area_code).row,
                     software_name(r.software),
                     "[",
                     pay_codes.of(r.pay).row,
                     speed_codes.of(r.max_baud).row};
  columns.flags += r.adult ? "A" : "-";
  columns.flags += r.inet_email ? "E" : "-";
  columns.flags += r.full_inet ? "I" : "-";
  columns.flags += r.rip ? "R" : "-";
  columns.flags += r.doom_games ? "G]" : "-]";
  return columns;
}

std::string list_row(const BbsRecord& record, int number, RowEnd end) {
  const RowColumns columns = row_columns(record);
  // Pieces put together in place: a general formatter took most of a row's time, and the
  // tool's search makes a row for every match.
  std::string row;
  row.reserve(console::screen_columns + 2);
  char digits[12];
  const std::string_view shown(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  if (shown.size() < 3) row.append(3 - shown.size(), ' ');
  row += shown;
  row += ". ";
  append_row_text(row, columns.name, 22, end);
  row += "  ";
  append_row_text(row, columns.phone, 8, end);
  row += ' ';
  row += columns.area;
  row += ' ';
  append_padded(row, columns.software, 15);
  row += "    ";
  row += columns.flags;
  row += ' ';
  row += columns.pay;
  if (!columns.speed.empty()) {
    row += ' ';
    row += columns.speed;
  }
  // The line end goes on even without a speed text, so that an unknown speed code
  // cannot run the next row into this one.
  if (end == RowEnd::screen) row += "\n\r";
  if (end == RowEnd::report) row += "\n";
  return row;
}

}  // namespace search
