// The built-in command interpreter: "ansi", "ansi /u" and "type FILE". Never a host
// shell: any other line is refused with "Bad command or file name".
#pragma once

#include <string_view>

namespace console {

void run_command(std::string_view line);

}  // namespace console
