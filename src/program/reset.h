// The whole program's state back to what it is before start-up, layer by layer.
#pragma once

namespace program {

// Console, services, articles and search; the program layer holds no state of its own.
void reset_program_state();

}  // namespace program
