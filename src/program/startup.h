// The program's entry and its only normal end.
#pragma once

namespace program {

// Start-up: options from KESTRIAD and the arguments, the help screen, the global data,
// the intro, the article index and the main loop. Never returns.
[[noreturn]] void program_main(int argc, char** argv);

// Closing screens (outside debug mode), temp.002 deleted, exit status 0.
[[noreturn]] void end_program();

}  // namespace program
