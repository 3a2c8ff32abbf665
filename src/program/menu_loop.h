// The main loop over the ring of four menus, and the Exit menu.
#pragma once

#include <cstdint>

namespace program {

// Runs the menus until Enter or Space on "Exit", then returns so that the caller ends
// the run.
void menu_loop();

// The neighbours of a menu on the bar, which the arrow keys treat as a ring.
std::int16_t left_of(std::int16_t menu);
std::int16_t right_of(std::int16_t menu);

// What a menu's pass leaves the loop to do.
enum class AfterMenu { next_menu, end_run };

// The Exit menu: no pull-down, only the key that ends the run or moves on.
AfterMenu exit_menu();

}  // namespace program
