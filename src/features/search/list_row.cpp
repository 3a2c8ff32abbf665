// The list row.
#include "features/search/list_row.h"

#include <iterator>

#include "console/format.h"
#include "features/search/bbs_record.h"

namespace search {

std::string_view area_code_text(std::uint8_t area_code) {
  static constexpr std::string_view texts[] = {"330", "216", "440"};
  return area_code < std::size(texts) ? texts[area_code] : std::string_view();
}

std::string_view baud_text(std::int8_t max_baud) {
  static constexpr std::string_view texts[] = {"2400", "9600", "14400", "28800", "33600", "ISDN"};
  return max_baud >= 1 && max_baud <= 6 ? texts[max_baud - 1] : std::string_view();
}

namespace {

// In a report a control byte of a record's text (CR, LF, a form feed ...) would break or
// end its line: there it stands as a space. The screen shows every byte as its picture.
std::string row_text(std::string_view field, RowEnd end) {
  std::string text(field);
  if (end == RowEnd::report) {
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
  }
  return text;
}

}  // namespace

std::string list_row(int number, RowEnd end) {
  const BbsRecord& r = record_buffer;
  std::string row = console::format("%3d. %-22s  %-8s %-s %-15s", number,
                                    row_text(console::field_text(r.name), end),
                                    row_text(console::field_text(r.phone), end),
                                    area_code_text(r.area_code), software_name(r.software));
  row += "    [";
  row += r.adult ? "A" : "-";
  row += r.inet_email ? "E" : "-";
  row += r.full_inet ? "I" : "-";
  row += r.rip ? "R" : "-";
  row += r.doom_games ? "G] " : "-] ";
  static constexpr std::string_view pay_letters[] = {"N", "Y", "D"};
  if (r.pay < std::size(pay_letters)) row += pay_letters[r.pay];
  const std::string_view baud = baud_text(r.max_baud);
  if (!baud.empty()) {
    row += ' ';
    row += baud;
  }
  // The line end goes on even without a speed text, so that an unknown speed code
  // cannot run the next row into this one.
  if (end == RowEnd::screen) row += "\n\r";
  if (end == RowEnd::report) row += "\n";
  return row;
}

}  // namespace search
