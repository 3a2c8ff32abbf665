// Kestriad's entry: the real terminal behind the console, then the program itself.
#include "console/backends/terminal_backend.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  console::TerminalBackend terminal;
  console::install_backend(&terminal);
  program::program_main(argc, argv);
}
