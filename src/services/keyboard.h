// The key reader every screen uses, the animated "Press a key" prompt and the beep.
#pragma once

#include <cstdint>

#include "console/input/keys.h"

namespace services {

// The character code 1..255 of a key that has one, else 256 + the key's scan code.
using KeyCode = std::uint16_t;

// The code of a BIOS key word.
constexpr KeyCode code_of(std::uint16_t key_word) {
  const int character = key_word & 0xFF;
  return static_cast<KeyCode>(character != 0 ? character : 256 + (key_word >> 8));
}

constexpr KeyCode key_enter = code_of(console::keys::enter);
constexpr KeyCode key_escape = code_of(console::keys::escape);
constexpr KeyCode key_space = code_of(console::keys::space);
constexpr KeyCode key_f2 = code_of(console::keys::f2);
constexpr KeyCode key_home = code_of(console::keys::home);
constexpr KeyCode key_up = code_of(console::keys::up);
constexpr KeyCode key_page_up = code_of(console::keys::page_up);
constexpr KeyCode key_left = code_of(console::keys::left);
constexpr KeyCode key_right = code_of(console::keys::right);
constexpr KeyCode key_down = code_of(console::keys::down);
constexpr KeyCode key_page_down = code_of(console::keys::page_down);

// Waits for a key. Hides the cursor while waiting, leaves it normal, and leaves the
// colours at 9 on 0.
KeyCode read_key();

// Shows the prompt at column 30 of the cursor's row and waits for a key; returns its
// character. Leaves the cursor normal and the foreground at 15.
int wait_key_prompt();

// A short tone, unless quiet mode is on.
void beep();

}  // namespace services
