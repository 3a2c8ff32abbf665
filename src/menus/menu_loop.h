// The menu bar, the pull-down frame and the main loop over the ring of four menus.
#pragma once

#include <cstdint>

namespace menus {

extern std::int16_t current_menu;    // the open menu, 1..4
extern std::int8_t pulldown_offset;  // columns added to the frame's left column

[[noreturn]] void menu_loop();
void draw_menu_bar();
void draw_pulldown_frame(std::int16_t rows);

}  // namespace menus
