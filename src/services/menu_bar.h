// The menu state every screen shares, the menu bar on row 1, and the pull-down frame
// and item rule that the menus and the article list draw alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace services {

extern std::int16_t current_menu;    // the open menu, 1..4
extern std::int8_t pulldown_offset;  // columns added to the frame's left column

// current_menu 1 and pulldown_offset 0, as at start.
void reset_menu_state();

void draw_menu_bar();
void draw_pulldown_frame(std::int16_t rows);

// Item k (from 1) of the open pull-down: row 4 + k, three columns inside the frame;
// 15 on 1 when selected, else 6 on 0. Only the label's own characters are coloured.
void draw_pulldown_item(std::int16_t item, std::string_view label, bool selected);

}  // namespace services
