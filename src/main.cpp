// Kestriad's entry: the real terminal behind the console, then the program itself.
#include "console/terminal_backend.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  console::TerminalBackend terminal;
  console::install_backend(&terminal);
  shell::program_main(argc, argv);
}
