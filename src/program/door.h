// Door mode: Kestriad started by a BBS for one of its callers, over the caller's
// connection, with the local program's screens, keys and files.
#pragma once

#include <optional>

namespace program {

struct DoorRequest {
  const char* drop_file = nullptr;  // --door PATH: a DOOR32.SYS
  bool stdio = false;               // --stdio: the connection is standard input and output
  int node = 1;                     // --node N, for --stdio (the drop file names its own)
  double idle_minutes = 5;          // --idle MINUTES (a fraction too); 0: no limit
};

// The door options among the arguments; nothing when the program runs locally. A door
// option without its value, or with a value out of range, ends the run with status 2
// and one line on standard error.
std::optional<DoorRequest> door_request(int argc, char** argv);

// Runs the program as a door on the connection the request names; never returns, but
// for a drop file of a local connection (the sysop at the console), for which the
// caller runs the local program.
void run_door(const DoorRequest& request, int argc, char** argv);

}  // namespace program
