// The words the tool uses for a record's codes, on its command line and in its
// exports, beside the texts the program itself shows for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "features/search/bbs_record.h"

namespace kestriad_bbs {

// The texts the list row shows for an area code and a speed code; empty for a code
// the program has no text for.
std::string_view area_text(std::uint8_t area_code);
std::string_view speed_text(std::int8_t max_baud);

// "free", "pay" and "donation" for pay codes 0, 1 and 2; empty for any other.
std::string_view pay_word(std::uint8_t pay);
// The code of a pay word, or nothing.
std::optional<std::uint8_t> pay_code(std::string_view word);

// A speed code's rate in bit/s (ISDN as one B channel, 64000), or nothing for a code
// the program shows no speed for.
std::optional<long> speed_in_bits(std::int8_t max_baud);
// The speed code whose search option reads as text ("2400" ... "ISDN"), or nothing.
std::optional<std::int8_t> speed_code(std::string_view text);

// The number to dial: the area code the program shows, a dash, the stored phone; the
// phone alone when the area code is unknown. UTF-8.
std::string full_number(const search::BbsRecord& record);

// The number to dial as a global number, "+1-216-555-0101", made of the phone's digits
// alone: seven digits are dialled in the record's area code, and ten (or eleven after a
// 1) carry their own. Nothing when the digits make no such number, or when seven digits
// stand with an area code the program has no text for.
std::optional<std::string> dial_number(std::uint8_t area_code, std::string_view phone);

}  // namespace kestriad_bbs
