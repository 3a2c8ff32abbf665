// The program's entry and its only normal end.
#pragma once

#include "features/articles/data_file.h"

namespace program {

// Ends the run as a fatal data-file error asks: its message on standard output, then
// its status. Does nothing for a status that is not fatal.
void end_if_fatal(const articles::DataFileStatus& status);

// Start-up: options from KESTRIAD and the arguments, the help screen, the global data,
// the intro, the article index and the main loop. Never returns.
[[noreturn]] void program_main(int argc, char** argv);

// A run without its article file ends with status 1 and leaves the screen as it was;
// the shell user still learns why from this, called once the terminal is given back:
// one line on standard error when the file was missing at start and still is.
void tell_of_missing_data();

// Closing screens (outside debug mode), temp.002 deleted, exit status 0.
[[noreturn]] void end_program();

}  // namespace program
