// The record file check.
#include "search/bbs_check.h"

#include <cstdint>
#include <cstring>

#include "console/ascii_case.h"
#include "console/format.h"
#include "features/search/bbs_record.h"
#include "features/search/record_codes.h"
#include "search/bbs_csv.h"

namespace search {
namespace {

// The sort keys hold this much of a name.
constexpr std::size_t sorted_name_length = 29;
// The record file is meant to hold no more than this many records.
constexpr std::size_t record_limit = 128;

// N comes from the array itself, so the search stays within the field even when it has no 0 byte.
// A pointer would not bind here.
template <std::size_t N>
bool ends_in_field(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

// Appends a finding for each rule the record breaks, so one record can add several. n counts from
// 0, and before is nullptr for the first record.
void check_record(const BbsRecord& r, std::size_t n, const BbsRecord* before,
                  std::vector<std::string>& findings) {
  const std::string name = cp437_to_utf8(console::field_text(r.name));
  const auto say = [&](std::string_view what) {
    findings.push_back(console::format("record %d \"%s\": %s", static_cast<int>(n), name, what));
  };
  const auto code = [&](const char* field, int value, std::string_view effect) {
    say(console::format("%s %d %s", field, value, effect));
  };

  // The cast turns a stored -1 into 255. This test has to come first, since -1 would also meet the
  // "< 0" below and be reported as unknown software.
  if (static_cast<std::uint8_t>(r.software) == 255) {
    say("software 255: never listed");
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
  for (const auto& c : coded) {
    if (!c.codes.holds(c.value)) {
      // The range is tested on the value as read, but the message shows it as an unsigned byte: -1
      // appears as 255.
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
    if (flag.value > 1) {
      code(flag.field, flag.value, "is not 0 or 1: shown as set, never matches a yes or no");
    }
  }
  if (!ends_in_field(r.name)) say("name has no ending 0 byte");
  if (!ends_in_field(r.phone)) say("phone has no ending 0 byte");
  if (!ends_in_field(r.comment)) say("comment has no ending 0 byte");
  // Length and equality are judged on the raw bytes: in UTF-8 a CP437 character above 127 takes
  // more than one byte, so the converted name could seem too long. A raw name of 29 passes, one of
  // 30 is reported.
  const std::string_view raw_name = console::field_text(r.name);
  if (raw_name.size() > sorted_name_length) {
    say(console::format("name has %d characters: sorted by its first %d",
                        static_cast<int>(raw_name.size()), static_cast<int>(sorted_name_length)));
  }
  // Only neighbours are compared, so equal names further apart in the file give no finding. In a
  // run of three equal names the second and the third are reported.
  if (before != nullptr &&
      console::same_ignoring_ascii_case(raw_name, console::field_text(before->name))) {
    say("name equals the record before it but for letter case: never listed");
  }
}

}  // namespace

// Checks the content of a whole record file, given as bytes; an empty result means no finding,
// which is also what an empty file gives.
std::vector<std::string> check_bbs_file(std::string_view bytes) {
  std::vector<std::string> findings;
  const std::size_t count = bytes.size() / record_size;
  BbsRecord before{};
  for (std::size_t n = 0; n < count; ++n) {
    BbsRecord record;
    // Copied out because the bytes need not be aligned for a BbsRecord. As n stays below count,
    // the copy ends within the view.
    std::memcpy(&record, bytes.data() + n * record_size, record_size);
    // The first record gets nullptr and not the zeroed before, which would otherwise equal a first
    // record with an empty name.
    check_record(record, n, n > 0 ? &before : nullptr, findings);
    before = record;
  }
  if (const std::size_t rest = bytes.size() % record_size; rest != 0) {
    findings.push_back(console::format("%d bytes after the last whole record: not a record",
                                       static_cast<int>(rest)));
  }
  // 128 records pass and 129 are reported; those past the limit have been checked like the others.
  if (count > record_limit) {
    findings.push_back(console::format("%d records: a record file is meant to hold at most %d",
                                       static_cast<int>(count), static_cast<int>(record_limit)));
  }
  return findings;
}

}  // namespace search
