// One tab's door: the program itself started in door mode on one end of a socket pair,
// the server keeping the other. No shell stands between: the program's own path and
// its arguments go straight to posix_spawn.
#pragma once

#include <sys/types.h>

#include <string>

#include "console/base/outcome.h"

namespace web {

struct DoorCommand {
  std::string program;      // the path of kestriad itself
  double idle_minutes = 5;  // the door's idle limit
};

struct DoorProcess {
  pid_t pid = -1;
  int connection = -1;  // the server's end, close-on-exec
};

// Starts `kestriad --stdio --node=N --idle=M` in the current directory, with the
// server's environment, default signals and a process group of its own (a Ctrl-C at
// the server's terminal is the server's to handle, not each door's).
console::Expected<DoorProcess> start_door_process(const DoorCommand& command, int node);

}  // namespace web
