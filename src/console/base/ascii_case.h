// Letter case as DOS compared names, words and switches: only A-Z and a-z fold into
// each other; every other byte, code page 437 letters included, is only itself.
#pragma once

#include <algorithm>
#include <string_view>

namespace console {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace console
