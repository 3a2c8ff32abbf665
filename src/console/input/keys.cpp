// Scan codes of the US keyboard, so that a typed character comes out as the BIOS
// would have given it.
#include "console/input/keys.h"

#include <string_view>

namespace console::keys {
namespace {

struct ScanRow {
  std::uint8_t first_scan;
  std::string_view plain;
  std::string_view shifted;
};

constexpr ScanRow scan_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

std::uint8_t scan_of(char c) {
  for (const ScanRow& row : scan_rows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      if (auto at = keys.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(row.first_scan + at);
      }
    }
  }
  return 0;
}

// Control bytes that are no Ctrl-letter: Ctrl-@ (also Ctrl-Space), Ctrl-\ ] ^ _.
struct ControlKey {
  std::uint8_t byte;
  std::uint16_t key;
};
constexpr ControlKey other_controls[] = {
    {0x00, extended(0x03)},       {0x1C, key_word(0x2B, 0x1C)}, {0x1D, key_word(0x1B, 0x1D)},
    {0x1E, key_word(0x07, 0x1E)}, {0x1F, key_word(0x0C, 0x1F)},
};

}  // namespace

std::uint16_t for_character(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  switch (byte) {
    case '\r':
      return enter;
    case 0x1B:
      return escape;
    case ' ':
      return space;
    case 0x08:
      return backspace;
    case '\t':
      return tab;
    default:
      break;
  }
  for (const ControlKey& control : other_controls) {
    if (control.byte == byte) return control.key;
  }
  if (byte >= 1 && byte <= 26) {  // Ctrl-letter: the letter's key
    return key_word(scan_of(static_cast<char>('a' + byte - 1)), byte);
  }
  return key_word(byte < 0x80 ? scan_of(c) : 0, byte);
}

}  // namespace console::keys
