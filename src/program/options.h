// The shell user's options (--help, --version, -C DIR, --sample ...), read beside the
// program's own switches. The switches (/?, /S, /Q) are left to start-up's scan; every
// argument that is neither an option nor the value of one goes there untouched.
#pragma once

#include <string>
#include <vector>

#include "console/base/status.h"

namespace program {

// How a BBS starts the program as a door for one of its callers.
struct DoorOptions {
  std::string drop_file;    // --door PATH: a DOOR32.SYS
  bool stdio = false;       // --stdio: the connection is standard input and output
  int node = 1;             // --node N, for --stdio (a drop file names its own)
  double idle_minutes = 5;  // --idle MINUTES (a fraction too); 0: no limit
  bool browser = false;     // --browser, for --stdio: the caller is a tab of --web
  bool wanted() const { return stdio || !drop_file.empty(); }
};

// How the guide is served to web browsers.
struct WebOptions {
  std::string listen;                     // --web [ADDR:]PORT
  int nodes = 8;                          // --nodes N: the most tabs at once
  std::vector<std::string> public_names;  // --public-name NAME, each one given
  bool wanted() const { return !listen.empty(); }
};

struct ShellOptions {
  bool help = false;
  bool version = false;
  bool sample = false;
  std::vector<std::string> directories;  // -C, in the order given, each from the last
  DoorOptions door;
  WebOptions web;
  std::vector<const char*> switch_arguments;  // what start-up's switch scan looks at
  console::Status outcome;  // failed, saying why, when the arguments cannot be followed
};

ShellOptions read_shell_options(int argc, char** argv);

// The arguments after the program's name that start the door of a --web tab on node,
// with the given idle limit: the web server starts each tab's door with them, so it
// never spells an option itself.
std::vector<std::string> browser_door_arguments(int node, double idle_minutes);

// The --help text, built from the tables of options and switches.
std::string usage_text();
std::string version_text();

// The program's own switches and what the help screen says of each.
struct SwitchHelp {
  const char* name;
  const char* text;
};
extern const std::vector<SwitchHelp> switch_help;

}  // namespace program
