// One tab's door: the program itself started in door mode on one end of two socket
// pairs, the server keeping the other ends. No shell stands between: the program's own
// path and its arguments go straight to posix_spawn.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "console/base/status.h"

namespace web {

struct DoorCommand {
  std::string program;                 // the path of kestriad itself
  std::vector<std::string> arguments;  // after the program's name
};

// The server's ends of the door's two connections, both close-on-exec. The keys go as
// packets, one for each message of the tab, so that the door reads each message whole
// and knows a lone ESC for the Escape key at once; the screen comes back as a stream.
struct DoorProcess {
  pid_t pid = -1;
  int keys = -1;    // the door's standard input
  int screen = -1;  // the door's standard output
};

// Starts the program with the arguments in the current directory, with the server's
// environment, default signals and a process group of its own (a Ctrl-C at the
// server's terminal is the server's to handle, not each door's).
console::Expected<DoorProcess> start_door_process(const DoorCommand& command);

}  // namespace web
