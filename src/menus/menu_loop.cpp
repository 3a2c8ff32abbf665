// The main loop, the ring of four menus and the Exit menu.
#include "menus/menu_loop.h"

#include "console/console.h"
#include "menus/pulldown_menus.h"
#include "menus/stars.h"
#include "shell/keyboard.h"
#include "shell/startup.h"

namespace menus {

std::int16_t current_menu = 1;
std::int8_t pulldown_offset = 0;

void reset_menu_state() {
  current_menu = 1;
  pulldown_offset = 0;
}

namespace {

struct Menu {
  void (*handler)();
  std::int16_t left;
  std::int16_t right;
};

// Indexed by current_menu - 1, in the order of the names on the bar.
constexpr Menu menu_table[] = {
    {main_menu, 4, 2},
    {advert_menu, 1, 3},
    {internet_menu, 2, 4},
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
    draw_stars();
    draw_menu_bar();
    console::set_cursor_shape(console::CursorShape::hidden);
    menu_entry(current_menu).handler();
  }
}

void exit_menu() {
  console::clear_screen();
  draw_stars();
  draw_menu_bar();
  for (;;) {
    switch (shell::read_key()) {
      case shell::key_right:
        current_menu = right_of(exit_menu_number);
        return;
      case shell::key_left:
        current_menu = left_of(exit_menu_number);
        return;
      case shell::key_enter:
      case shell::key_space:
        shell::end_program();
      default:
        break;
    }
  }
}

}  // namespace menus
