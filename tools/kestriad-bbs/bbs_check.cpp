// The record file check.
#include "kestriad-bbs/bbs_check.h"

#include <cstdint>
#include <cstring>

#include "console/base/ascii_case.h"
#include "console/base/format.h"
#include "console/screen/screen.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/list_row.h"
#include "features/search/record_codes.h"
#include "kestriad-bbs/bbs_csv.h"

namespace kestriad_bbs {
namespace {

using search::area_codes;
using search::card_text_width;
using search::list_row;
using search::pay_codes;
using search::record_buffer;
using search::RecordCode;
using search::RowEnd;
using search::speed_codes;

// The sort keys hold this much of a name.
constexpr std::size_t sorted_name_length = 29;
// The record file is meant to hold no more than this many records.
constexpr std::size_t record_limit = 128;
constexpr std::size_t screen_width = console::screen_columns;

// The first control byte of a text and where it stands (from 1), with how many there are.
struct ControlBytes {
  std::size_t count = 0;
  unsigned char first = 0;
  std::size_t at = 0;
};

// For a text whose second and fourth bytes are the control bytes 7 and 27, the result is count 2,
// first 7, at 2. Without any, all three stay 0, so callers test count first.
ControlBytes control_bytes_of(std::string_view text) {
  ControlBytes found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!is_control_byte(c)) continue;
    if (found.count++ == 0) {
      found.first = c;
      found.at = i + 1;
    }
  }
  return found;
}

// Looks through the whole array for a 0 byte. N is deduced from the field, so this takes the array
// itself and not a pointer, whose length would be unknown.
template <std::size_t N>
bool ends_in_field(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

// Adds a line to findings for each thing noticed in one record and goes on, so a record can have
// several. n counts from 0, and before is the preceding record in the file, or null for the first.
void check_record(const BbsRecord& r, std::size_t n, const BbsRecord* before,
                  std::vector<CheckLine>& findings) {
  // This UTF-8 name is for the messages only. The checks below use the raw field, where a
  // character is one byte; an accented letter takes two in UTF-8 and would spoil the lengths.
  const std::string name = cp437_to_utf8(console::field_text(r.name));
  const auto say = [&](std::string_view what, bool notice = false) {
    findings.push_back(
        {console::format("record %d \"%s\": %s", static_cast<int>(n), name, what), notice});
  };
  const auto code = [&](const char* field, int value, std::string_view effect) {
    say(console::format("%s %d %s", field, value, effect));
  };

  // 255 has to be tested before the range: read as a signed byte it is -1, and the next branch
  // would report it as an unknown software. That branch prints the unsigned value for the same
  // reason, so a stored -2 reads as 254.
  if (static_cast<std::uint8_t>(r.software) == search::never_listed_software) {
    say("software 255: never listed", true);
  } else if (r.software < 0 || r.software >= software_count) {
    code("software", static_cast<std::uint8_t>(r.software),
         "is no known software: shown as Unknown");
  }
  const struct {
    const RecordCode& codes;
    int value;
    std::string_view effect;
  } coded[] = {{area_codes, r.area_code, "shown without an area code"},
               {pay_codes, r.pay, "shown without a pay letter"},
               {speed_codes, r.max_baud, "shown without a speed"}};
  // The range in the message comes from the same table that holds tests, so the two agree when
  // codes are added. The value is printed as an unsigned byte: -1 appears as 255.
  for (const auto& c : coded) {
    if (!c.codes.holds(c.value)) {
      say(console::format("%s %d is not %d..%d: %s", c.codes.field,
                          static_cast<std::uint8_t>(c.value), c.codes.first, c.codes.last(),
                          c.effect));
    }
  }
  const struct {
    const char* field;
    std::uint8_t value;
  } flags[] = {{"adult", r.adult},
               {"inet_email", r.inet_email},
               {"full_inet", r.full_inet},
               {"rip", r.rip},
               {"doom_games", r.doom_games}};
  for (const auto& flag : flags) {
    // Any value from 2 to 255 is reported, since such a flag is shown as set yet equals neither
    // answer of a search.
    if (flag.value > 1) {
      code(flag.field, flag.value, "is not 0 or 1: shown as set, never matches a yes or no");
    }
  }
  if (!ends_in_field(r.name)) say("name has no ending 0 byte");
  if (!ends_in_field(r.phone)) say("phone has no ending 0 byte");
  if (!ends_in_field(r.comment)) say("comment has no ending 0 byte");
  const std::string_view raw_name = console::field_text(r.name);
  // A name of exactly 29 characters passes; 30 is the first length reported.
  if (raw_name.size() > sorted_name_length) {
    say(console::format("name has %d characters: sorted by its first %d",
                        static_cast<int>(raw_name.size()), static_cast<int>(sorted_name_length)));
  }
  // Only neighbours are compared, so equal names with another record between them go unnoticed
  // here. Of three equal names in a row, the second and the third are each reported.
  if (before != nullptr &&
      console::same_ignoring_ascii_case(raw_name, console::field_text(before->name))) {
    say("name equals the record before it but for letter case: never listed", true);
  }
  const struct {
    const char* field;
    std::string_view text;
  } texts[] = {{"name", raw_name},
               {"phone", console::field_text(r.phone)},
               {"comment", console::field_text(r.comment)}};
  for (const auto& text : texts) {
    const ControlBytes control = control_bytes_of(text.text);
    // Each text gets at most one line, with the number of its control bytes and the place of the
    // first, however many it holds.
    if (control.count == 0) continue;
    say(
        console::format("%s holds %d control byte%s, the first %d at character %d: shown as its "
                        "picture on the screen, a space in results.txt",
                        text.field, static_cast<int>(control.count), control.count == 1 ? "" : "s",
                        control.first, static_cast<int>(control.at)));
  }
  // The last argument makes this a notice when the comment has its ending 0 byte. Without one it
  // stays a finding, beside the line about the missing 0 already added above.
  const std::string_view comment = console::field_text(r.comment);
  if (comment.size() > static_cast<std::size_t>(card_text_width)) {
    say(console::format("comment has %d characters: the detail card's frame holds %d",
                        static_cast<int>(comment.size()), card_text_width),
        ends_in_field(r.comment));
  }
  // The row is built with n + 1 while the messages count from 0, so record 0 is measured as row 1.
  // Its size in bytes serves as its width because each code page 437 byte fills one column.
  const std::size_t row_width = list_row(r, static_cast<int>(n) + 1, RowEnd::none).size();
  if (row_width > screen_width) {
    say(console::format("list row is %d columns wide: a screen row holds %d",
                        static_cast<int>(row_width), static_cast<int>(screen_width)));
  }
}

}  // namespace

// Checks the whole records in file order, then adds the lines about the file itself, so those
// stand last. Empty input gives no findings.
std::vector<CheckLine> check_bbs_file(std::string_view bytes) {
  std::vector<CheckLine> findings;
  search::fill_software_names();  // as start-up does, so that rows are measured as shown
  // The division drops an incomplete tail: ten records and 3 bytes more give a count of 10, and
  // the 3 are reported after the loop.
  const std::size_t count = bytes.size() / record_size;
  BbsRecord before{};
  for (std::size_t n = 0; n < count; ++n) {
    BbsRecord record;
    // The bytes are copied into a real record because a position in the text need not be aligned
    // for BbsRecord. record_size must not be larger than that type, or the copy would run past it.
    std::memcpy(&record, bytes.data() + n * record_size, record_size);
    check_record(record, n, n > 0 ? &before : nullptr, findings);
    // A copy and not a pointer, as record ends with this pass. It is taken whatever the check
    // found, so the next name is compared with its true neighbour.
    before = record;
  }
  if (const std::size_t rest = bytes.size() % record_size; rest != 0) {
    findings.push_back({console::format("%d bytes after the last whole record: not a record",
                                        static_cast<int>(rest))});
  }
  // 128 records pass and 129 are reported. The limit does not cut the check short: the records
  // beyond it have been checked like the others.
  if (count > record_limit) {
    findings.push_back({console::format("%d records: a record file is meant to hold at most %d",
                                        static_cast<int>(count), static_cast<int>(record_limit))});
  }
  return findings;
}

}  // namespace kestriad_bbs
