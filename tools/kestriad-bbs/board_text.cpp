// Command-line and export words for a record's codes.
#include "kestriad-bbs/board_text.h"

#include <charconv>
#include <iterator>

#include "console/base/format.h"
#include "features/search/record_codes.h"
#include "kestriad-bbs/bbs_csv.h"

namespace kestriad_bbs {
namespace {

// Translates between a record's codes and the words of the command line and exports, and builds
// its phone numbers. The area and speed texts come from the search tables; only the pay words are
// kept here. A code without a text yields an empty view, which speed_in_bits, full_number and
// dial_number test for.
constexpr std::string_view pay_words[] = {"free", "pay", "donation"};
constexpr long isdn_bits = 64000;

}  // namespace

std::string_view area_text(std::uint8_t area_code) {
  return search::area_codes.of(area_code).row;
}

std::string_view speed_text(std::int8_t max_baud) {
  return search::speed_codes.of(max_baud).row;
}

// The command line's words for the pay codes, in the order of the program's table.
static_assert(std::size(pay_words) == std::size(search::pay_texts));

std::string_view pay_word(std::uint8_t pay) {
  // The holds test guards the index: a pay byte outside the table gives an empty view, not a read
  // past pay_words.
  return search::pay_codes.holds(pay) ? pay_words[pay - search::pay_codes.first]
                                      : std::string_view();
}

std::optional<std::uint8_t> pay_code(std::string_view word) {
  for (std::size_t k = 0; k < std::size(pay_words); ++k) {
    if (pay_words[k] == word) return static_cast<std::uint8_t>(search::pay_codes.first + k);
  }
  return std::nullopt;
}

std::optional<long> speed_in_bits(std::int8_t max_baud) {
  const std::string_view text = speed_text(max_baud);
  if (text.empty()) return std::nullopt;
  long bits = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits);
  // Text that is not a number from end to end counts as ISDN; "2400" parses completely and gives
  // 2400.
  if (error != std::errc() || end != text.data() + text.size()) return isdn_bits;
  return bits;
}

std::optional<std::int8_t> speed_code(std::string_view text) {
  for (int code = search::speed_codes.first; code <= search::speed_codes.last(); ++code) {
    // Matches the option text exactly, not the row text that speed_text returns.
    if (search::speed_codes.of(code).option == text) return static_cast<std::int8_t>(code);
  }
  return std::nullopt;
}

std::string full_number(const search::BbsRecord& record) {
  const std::string phone = cp437_to_utf8(console::field_text(record.phone));
  const std::string_view area = area_text(record.area_code);
  return area.empty() ? phone : std::string(area) + "-" + phone;
}

std::optional<std::string> dial_number(std::uint8_t area_code, std::string_view phone) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') digits += c;
  }
  constexpr std::size_t local_digits = 7, area_digits = 3;
  // Drops the leading 1 before the lengths are tested: 12165550101 becomes 2165550101, then area
  // 216 and 5550101.
  if (digits.size() == 1 + area_digits + local_digits && digits.front() == '1') digits.erase(0, 1);
  std::string area;
  if (digits.size() == area_digits + local_digits) {
    area = digits.substr(0, area_digits);
    digits.erase(0, area_digits);
  } else if (digits.size() == local_digits) {
    area = area_text(area_code);
  }
  // Area is still empty for any other digit count, and for seven digits whose area code has no
  // text.
  if (area.empty()) return std::nullopt;
  // Exactly seven digits remain here, so 5550101 splits into 555 and 0101.
  return "+1-" + area + "-" + digits.substr(0, 3) + "-" + digits.substr(3);
}

}  // namespace kestriad_bbs
