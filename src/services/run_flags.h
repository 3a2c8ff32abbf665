// The run flags: one byte each, written only at start-up.
#pragma once

#include <cstdint>

namespace services {

extern std::uint8_t debug_mode;     // skips the intro and the closing screens
extern std::uint8_t sound_on;       // 0: quiet mode, no beeps
extern std::uint8_t unload_driver;  // 0: the ANSI driver stays loaded after the run

void reset_run_flags();

}  // namespace services
