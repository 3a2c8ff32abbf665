// The menu bar, the pull-down frame and the main loop over the ring of four menus.
#pragma once

#include <cstdint>
#include <string_view>

namespace menus {

extern std::int16_t current_menu;    // the open menu, 1..4
extern std::int8_t pulldown_offset;  // columns added to the frame's left column

// current_menu 1 and pulldown_offset 0, as at start.
void reset_menu_state();

[[noreturn]] void menu_loop();
void draw_menu_bar();
void draw_pulldown_frame(std::int16_t rows);

// Item k (from 1) of the open pull-down: row 4 + k, three columns inside the frame;
// 15 on 1 when selected, else 6 on 0. Only the label's own characters are coloured.
void draw_pulldown_item(std::int16_t item, std::string_view label, bool selected);

// The neighbours of a menu on the bar, which the arrow keys treat as a ring.
std::int16_t left_of(std::int16_t menu);
std::int16_t right_of(std::int16_t menu);

// The Exit menu: no pull-down, only the key that ends the run or moves on.
void exit_menu();

}  // namespace menus
