// The list row.
#include "features/search/list_row.h"

#include "console/base/format.h"
#include "console/screen/glyphs.h"
#include "features/search/bbs_record.h"
#include "features/search/record_codes.h"

namespace search {

namespace {

// In a report a control byte of a record's text (CR, LF, a form feed ...) would break or
// end its line: there it stands as a space. The screen shows every byte as its picture.
std::string row_text(std::string_view field, RowEnd end) {
  std::string text(field);
  if (end == RowEnd::report) {
    for (char& c : text) {
      if (console::glyphs::is_control_byte(static_cast<unsigned char>(c))) c = ' ';
    }
  }
  return text;
}

}  // namespace

RowColumns row_columns() {
  const BbsRecord& r = record_buffer;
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

std::string list_row(int number, RowEnd end) {
  const RowColumns columns = row_columns();
  std::string row =
      console::format("%3d. %-22s  %-8s %-s %-15s", number, row_text(columns.name, end),
                      row_text(columns.phone, end), columns.area, columns.software);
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
