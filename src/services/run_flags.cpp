// The run flags and their values at start.
#include "services/run_flags.h"

namespace services {

std::uint8_t debug_mode = 0;
std::uint8_t sound_on = 1;
std::uint8_t unload_driver = 1;

void reset_run_flags() {
  debug_mode = 0;
  sound_on = 1;
  unload_driver = 1;
}

}  // namespace services
