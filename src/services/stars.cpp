// The star backdrop: a hundred dots placed once per run and painted behind every menu.
#include "services/stars.h"

#include "console/console.h"

namespace services {

Star star_table[star_count] = {};

namespace {

// The classic portable generator of 0..32767: fields from other runs of the same
// second repeat, which is all a backdrop needs.
std::uint32_t random_state = 1;

void seed_random(std::uint16_t seed) {
  random_state = seed;
}

std::int32_t next_random() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<std::int32_t>((random_state / 65536u) % 32768u);
}

// r * span / 32768 + 1 with the product in 32 bits, so r = 32767 still gives span.
std::int8_t scaled(std::int32_t r, std::int32_t span) {
  return static_cast<std::int8_t>(r * span / 32768 + 1);
}

}  // namespace

void make_star_table() {
  seed_random(static_cast<std::uint16_t>(console::time_seconds()));
  for (Star& star : star_table) {
    const std::int32_t r1 = next_random();
    const std::int32_t r2 = next_random();
    const std::int32_t r3 = next_random();
    star.column = scaled(r1, console::screen_columns);
    star.row = scaled(r2, 22);
    star.colour = scaled(r3, 15);
  }
}

void draw_stars() {
  console::set_back_colour(0);
  for (const Star& star : star_table) {
    // An all-zero table moves nowhere, so its dots fall black on black at the cursor.
    console::move_cursor(star.column, star.row);
    console::set_text_colour(star.colour);
    console::print_text("\xfa");
  }
}

void reset_star_table() {
  for (Star& star : star_table) star = Star{};
  random_state = 1;
}

}  // namespace services
