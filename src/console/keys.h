// BIOS key words: the scan code in the high byte, the character in the low byte (0 for
// a key without one). Backends produce them; tests script them.
#pragma once

#include <cstdint>

namespace console::keys {

constexpr std::uint16_t key_word(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}
constexpr std::uint16_t extended(std::uint8_t scan) {
  return key_word(scan, 0);
}

constexpr std::uint16_t enter = 0x1C0D;
constexpr std::uint16_t escape = 0x011B;
constexpr std::uint16_t space = 0x3920;
constexpr std::uint16_t backspace = 0x0E08;
constexpr std::uint16_t tab = 0x0F09;
constexpr std::uint16_t ctrl_c = 0x2E03;
constexpr std::uint16_t f1 = extended(0x3B);  // F1..F10: scans 0x3B..0x44
constexpr std::uint16_t f2 = extended(0x3C);
constexpr std::uint16_t f10 = extended(0x44);
constexpr std::uint16_t home = extended(0x47);
constexpr std::uint16_t up = extended(0x48);
constexpr std::uint16_t page_up = extended(0x49);
constexpr std::uint16_t left = extended(0x4B);
constexpr std::uint16_t right = extended(0x4D);
constexpr std::uint16_t end = extended(0x4F);
constexpr std::uint16_t down = extended(0x50);
constexpr std::uint16_t page_down = extended(0x51);
constexpr std::uint16_t insert = extended(0x52);
constexpr std::uint16_t del = extended(0x53);

constexpr std::uint16_t function_key(int n) {
  return extended(static_cast<std::uint8_t>(0x3B + n - 1));
}

// The key word of a printable ASCII character, with the scan code of its key on a US
// keyboard, as the BIOS gives it.
std::uint16_t for_character(char c);

}  // namespace console::keys
