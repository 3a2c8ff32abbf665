// What the user asks of a BBS, set by the search screen and read by the match rule.
#pragma once

#include <cstdint>

namespace search {

// For the yes/no settings 0 = require no, 1 = require yes, 2 = no preference.
struct SearchOptions {
  std::uint8_t min_baud;  // 0 = no preference, else the slowest acceptable max_baud code
  std::uint8_t adult;
  std::uint8_t pay;  // 0 free, 1 pay, 2 donation, 3 no preference
  std::uint8_t inet_email;
  std::uint8_t full_inet;
  std::uint8_t report_to;  // 0 screen, 1 printer, 2 results.txt
  std::uint8_t rip;
  std::uint8_t doom_games;
};
static_assert(sizeof(SearchOptions) == 8);

constexpr std::uint8_t no_preference = 2;
constexpr std::uint8_t pay_no_preference = 3;

// A search that asks for nothing: no wish on any option, the report on the screen.
constexpr SearchOptions any_board = {
    0, no_preference, pay_no_preference, no_preference, no_preference,
    0, no_preference, no_preference};

extern SearchOptions search_options;
// All zero, as at the start of a run.
void reset_search_options();

}  // namespace search
