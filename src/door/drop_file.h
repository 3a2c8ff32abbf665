// The DOOR32.SYS drop file a BBS writes for a door it starts: eleven text lines, of
// which the door uses the connection type and handle, the caller's names, the minutes
// left, the emulation and the node number. Read defensively: the file comes from
// another program and may be anything.
#pragma once

#include <string>

#include "console/base/status.h"

namespace door {

enum class ConnectionType { local = 0, serial = 1, telnet = 2 };

struct DropFile {
  ConnectionType connection = ConnectionType::local;
  // An open descriptor inherited from the BBS, of the kind the type names: a socket
  // for telnet, a terminal for a serial line (not looked at for a local connection).
  int handle = -1;
  std::string real_name;
  std::string alias;
  int minutes_left = 0;
  int emulation = 0;  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  int node = 0;
};

// What is wrong with the file fails as one line for the sysop, starting with the path
// given (without the program's name).
console::Expected<DropFile> read_drop_file(const char* path);
// The same from the file's bytes, as read from the path given.
console::Expected<DropFile> drop_file_from_text(const char* given, std::string bytes);

}  // namespace door
