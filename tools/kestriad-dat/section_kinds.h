// The sections the program asks for by name: paged ones and typed ones (ANSI art, no
// line limit). The numbered articles are paged too.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace kestriad_dat {

constexpr std::array<std::string_view, 4> paged_named_keys = {"COMPLETE", "LOCAL", "INFORMATION",
                                                              "KESTRIAD"};
constexpr std::array<std::string_view, 8> typed_keys = {"TH",    "QUILLFEN", "DICEHAVEN", "PX",
                                                        "ZOVRA", "INTERNET", "WWW",       "TELNET"};

constexpr bool is_typed_key(std::string_view key) {
  return std::find(typed_keys.begin(), typed_keys.end(), key) != typed_keys.end();
}

}  // namespace kestriad_dat
