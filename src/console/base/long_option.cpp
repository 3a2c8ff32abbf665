// The long option a typed word names, whole or by a beginning that only one name has.
#include "console/base/long_option.h"

#include <string>

namespace console {

Expected<std::optional<std::size_t>> long_option_named(std::string_view typed,
                                                       std::span<const std::string_view> names) {
  if (!typed.starts_with("--") || typed.size() < 3) return std::optional<std::size_t>();
  std::optional<std::size_t> found;
  std::size_t beginnings = 0;
  std::string possibilities;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name given whole wins over the longer names it begins ("--node" beside "--nodes").
    if (names[i] == typed) return std::optional<std::size_t>(i);
    if (!names[i].starts_with(typed)) continue;
    if (!found) found = i;
    ++beginnings;
    possibilities += " '" + std::string(names[i]) + "'";
  }
  if (beginnings > 1) {
    return Failure{"option '" + std::string(typed) +
                   "' is ambiguous; possibilities:" + possibilities};
  }
  return found;
}

}  // namespace console
