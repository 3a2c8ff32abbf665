// The star backdrop behind the menus.
#pragma once

#include <cstdint>

namespace services {

struct Star {
  std::int8_t column;  // 1..80
  std::int8_t row;     // 1..22
  std::int8_t colour;  // 1..15
};

constexpr int star_count = 100;
// All zero until make_star_table runs (it never does in debug mode).
extern Star star_table[star_count];

void make_star_table();
void draw_stars();

// The table back to all zero and the generator to its first seed.
void reset_star_table();

}  // namespace services
