// Plain text for the shell that started the program, straight to its standard output
// or standard error and outside the screen model: --help, --version, option errors.
#pragma once

#include <string_view>

#include "console/base/status.h"

namespace console {

// A failure when the text could not be written whole (a full disk, a closed pipe).
[[nodiscard]] Status print_for_shell(std::string_view text);
void complain_to_shell(std::string_view text);

}  // namespace console
