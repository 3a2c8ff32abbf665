// Kestriad's entry: the real terminal behind the console, then the program itself.
#include <cstdlib>

#include "console/backends/terminal_backend.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  console::TerminalBackend terminal;
  console::install_backend(&terminal);
  // Every way out gives the terminal back before the process's exit handlers run.
  std::atexit(program::tell_of_missing_data);
  program::program_main(argc, argv);
}
