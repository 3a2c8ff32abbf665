// The main loop, the ring of four menus and the Exit menu.
#include "program/menu_loop.h"

#include "console/console.h"
#include "program/pulldown_menus.h"
#include "services/keyboard.h"
#include "services/menu_bar.h"
#include "services/stars.h"

namespace program {
namespace {

using services::current_menu;

struct Menu {
  AfterMenu (*handler)();
  std::int16_t left;
  std::int16_t right;
};

// A pull-down menu's pass always ends in a move to a neighbour.
template <void (*pulldown)()>
AfterMenu pulldown_then_next() {
  pulldown();
  return AfterMenu::next_menu;
}

// Indexed by current_menu - 1, in the order of the names on the bar.
constexpr Menu menu_table[] = {
    {pulldown_then_next<main_menu>, 4, 2},
    {pulldown_then_next<advert_menu>, 1, 3},
    {pulldown_then_next<internet_menu>, 2, 4},
    {exit_menu, 3, 1},
};

const Menu& menu_entry(std::int16_t menu) {
  return menu_table[menu - 1];
}

constexpr std::int16_t exit_menu_number = 4;

}  // namespace

std::int16_t left_of(std::int16_t menu) {
  return menu_entry(menu).left;
}
std::int16_t right_of(std::int16_t menu) {
  return menu_entry(menu).right;
}

void menu_loop() {
  for (;;) {
    // Every change of menu passes through a cleared screen, a fresh backdrop and bar.
    console::clear_screen();
    console::set_back_colour(0);
    services::draw_stars();
    services::draw_menu_bar();
    console::set_cursor_shape(console::CursorShape::hidden);
    if (menu_entry(current_menu).handler() == AfterMenu::end_run) return;
  }
}

AfterMenu exit_menu() {
  console::clear_screen();
  services::draw_stars();
  services::draw_menu_bar();
  for (;;) {
    switch (services::read_key()) {
      case services::key_right:
        current_menu = right_of(exit_menu_number);
        return AfterMenu::next_menu;
      case services::key_left:
        current_menu = left_of(exit_menu_number);
        return AfterMenu::next_menu;
      case services::key_enter:
      case services::key_space:
        return AfterMenu::end_run;
      default:
        break;
    }
  }
}

}  // namespace program
