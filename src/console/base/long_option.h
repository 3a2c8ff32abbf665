// Which long option a word on a command line names, by getopt_long's rule: a name given
// whole, or the beginning of exactly one name, so that "--hel" is "--help" and "--d" is
// refused when two options begin with it. The program and the tools share the rule.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/base/status.h"

namespace console {

// The index in names ("--help", ...) of the option typed ("--hel", without any "=VALUE")
// names; nothing when it names none; a failure saying so when it begins several.
Expected<std::optional<std::size_t>> long_option_named(std::string_view typed,
                                                       std::span<const std::string_view> names);

}  // namespace console
