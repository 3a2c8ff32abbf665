// The star backdrop behind the menus.
#pragma once

namespace menus {

void make_star_table();
void draw_stars();

}  // namespace menus
