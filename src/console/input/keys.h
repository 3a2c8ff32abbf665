// BIOS key words: the scan code in the high byte, the character in the low byte (0 for
// a key without one). Backends produce them; tests script them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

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

// The keys without a character, one row each: the scan codes the BIOS gives for the key
// alone and with Shift, Ctrl or Alt held. This table is the one home of their
// identities: the named key words below, the key decoder and the key reader's codes
// all come from it.
enum class Named : std::uint8_t {
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
};
struct Scans {
  Named key;
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr Scans named_keys[] = {
    {Named::f1, 0x3B, 0x54, 0x5E, 0x68},      {Named::f2, 0x3C, 0x55, 0x5F, 0x69},
    {Named::f3, 0x3D, 0x56, 0x60, 0x6A},      {Named::f4, 0x3E, 0x57, 0x61, 0x6B},
    {Named::f5, 0x3F, 0x58, 0x62, 0x6C},      {Named::f6, 0x40, 0x59, 0x63, 0x6D},
    {Named::f7, 0x41, 0x5A, 0x64, 0x6E},      {Named::f8, 0x42, 0x5B, 0x65, 0x6F},
    {Named::f9, 0x43, 0x5C, 0x66, 0x70},      {Named::f10, 0x44, 0x5D, 0x67, 0x71},
    {Named::f11, 0x85, 0x87, 0x89, 0x8B},     {Named::f12, 0x86, 0x88, 0x8A, 0x8C},
    {Named::home, 0x47, 0x47, 0x77, 0x97},    {Named::up, 0x48, 0x48, 0x8D, 0x98},
    {Named::page_up, 0x49, 0x49, 0x84, 0x99}, {Named::left, 0x4B, 0x4B, 0x73, 0x9B},
    {Named::right, 0x4D, 0x4D, 0x74, 0x9D},   {Named::end, 0x4F, 0x4F, 0x75, 0x9F},
    {Named::down, 0x50, 0x50, 0x91, 0xA0},    {Named::page_down, 0x51, 0x51, 0x76, 0xA1},
    {Named::insert, 0x52, 0x52, 0x92, 0xA2},  {Named::del, 0x53, 0x53, 0x93, 0xA3},
};

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < std::size(named_keys); ++i) {
    if (static_cast<std::size_t>(named_keys[i].key) != i) return false;
  }
  return true;
}
static_assert(rows_in_order(), "named_keys is indexed by Named");

constexpr const Scans& scans_of(Named key) {
  return named_keys[static_cast<std::size_t>(key)];
}
constexpr std::uint16_t word_of(Named key) {
  return extended(scans_of(key).plain);
}

constexpr std::uint16_t f1 = word_of(Named::f1);
constexpr std::uint16_t f2 = word_of(Named::f2);
constexpr std::uint16_t f10 = word_of(Named::f10);
constexpr std::uint16_t home = word_of(Named::home);
constexpr std::uint16_t up = word_of(Named::up);
constexpr std::uint16_t page_up = word_of(Named::page_up);
constexpr std::uint16_t left = word_of(Named::left);
constexpr std::uint16_t right = word_of(Named::right);
constexpr std::uint16_t end = word_of(Named::end);
constexpr std::uint16_t down = word_of(Named::down);
constexpr std::uint16_t page_down = word_of(Named::page_down);
constexpr std::uint16_t insert = word_of(Named::insert);
constexpr std::uint16_t del = word_of(Named::del);
// Shift-Tab: the Tab key's scan without a character.
constexpr std::uint16_t back_tab = extended(tab >> 8);

// F1..F12.
constexpr std::uint16_t function_key(int n) {
  return word_of(static_cast<Named>(static_cast<int>(Named::f1) + n - 1));
}

// The key word of a character, with the scan code of its key on a US keyboard, as the
// BIOS gives it: a printable one, a control byte (Ctrl and a key), or a code page 437
// character beyond ASCII (no scan code).
std::uint16_t for_character(char c);

}  // namespace console::keys
