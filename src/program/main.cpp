// Kestriad's entry: a door on a BBS caller's connection when started as one, else the
// real terminal; then the program itself.
#include "console/terminal_backend.h"
#include "program/door.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  if (const auto door = program::door_request(argc, argv)) program::run_door(*door, argc, argv);
  console::TerminalBackend terminal;
  console::install_backend(&terminal);
  program::program_main(argc, argv);
}
