// The questions of the search screen, one for each search option, in the screen's order:
// the label the screen shows and the text of every value the option can take. The
// screen draws them, and a published page offers the same choices from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "features/search/record_codes.h"
#include "features/search/search_options.h"

namespace search {

struct SearchQuestion {
  std::string_view label;  // as the screen shows it: padded, with its colon
  std::uint8_t SearchOptions::*option;
  std::span<const std::string_view> values;   // the text of value k at k; the last is the highest
  std::optional<std::uint8_t> no_preference;  // the value that asks nothing of a board
};

inline constexpr std::string_view no_preference_text = "No Prefrence";

namespace question_values {

// A code's value is the code it asks for; the value past the codes (or 0 before them)
// is no preference.
template <std::size_t count>
constexpr std::array<std::string_view, count> of_codes(const RecordCode& codes,
                                                       std::uint8_t no_preference_value) {
  std::array<std::string_view, count> texts{};
  for (int code = codes.first; code <= codes.last(); ++code)
    texts[static_cast<std::size_t>(code)] = codes.of(code).option;
  texts[no_preference_value] = no_preference_text;
  return texts;
}

static_assert(speed_codes.first == 1, "a minimum speed of 0 is no preference");
static_assert(pay_codes.first == 0 && pay_codes.last() + 1 == pay_no_preference);

inline constexpr auto speed = of_codes<speed_codes.last() + 1>(speed_codes, 0);
inline constexpr auto pay = of_codes<pay_no_preference + 1>(pay_codes, pay_no_preference);
inline constexpr std::string_view yes_no[] = {"No", "Yes", no_preference_text};
inline constexpr std::string_view report[] = {"Screen", "Printer", "RESULTS.TXT"};

}  // namespace question_values

inline constexpr std::array<SearchQuestion, 8> search_questions = {{
    {"Minimum Baud    :", &SearchOptions::min_baud, question_values::speed, 0},
    {"Adult Availible :", &SearchOptions::adult, question_values::yes_no, no_preference},
    {"Pay Board       :", &SearchOptions::pay, question_values::pay, pay_no_preference},
    {"Internet Email  :", &SearchOptions::inet_email, question_values::yes_no, no_preference},
    {"Full Internet   :", &SearchOptions::full_inet, question_values::yes_no, no_preference},
    {"Doom Type Games :", &SearchOptions::doom_games, question_values::yes_no, no_preference},
    {"Rip Graphics    :", &SearchOptions::rip, question_values::yes_no, no_preference},
    {"Report To       :", &SearchOptions::report_to, question_values::report, std::nullopt},
}};

}  // namespace search
