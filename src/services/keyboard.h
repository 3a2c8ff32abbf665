// The key reader every screen uses, the animated "Press a key" prompt and the beep.
#pragma once

#include <cstdint>

namespace services {

// The character code 1..255 of a key that has one, else 256 + the key's scan code.
using KeyCode = std::uint16_t;

constexpr KeyCode key_enter = 13;
constexpr KeyCode key_escape = 27;
constexpr KeyCode key_space = 32;
constexpr KeyCode key_f2 = 316;
constexpr KeyCode key_home = 327;
constexpr KeyCode key_up = 328;
constexpr KeyCode key_page_up = 329;
constexpr KeyCode key_left = 331;
constexpr KeyCode key_right = 333;
constexpr KeyCode key_down = 336;
constexpr KeyCode key_page_down = 337;

// Waits for a key. Hides the cursor while waiting, leaves it normal, and leaves the
// colours at 9 on 0.
KeyCode read_key();

// Shows the prompt at column 30 of the cursor's row and waits for a key; returns its
// character. Leaves the cursor normal and the foreground at 15.
int wait_key_prompt();

// A short tone, unless quiet mode is on.
void beep();

}  // namespace services
