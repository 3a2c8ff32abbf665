// The DOOR32.SYS drop file a BBS writes for a door it starts: eleven text lines, of
// which the door uses the connection type and handle, the caller's names, the minutes
// left, the emulation and the node number. Read defensively: the file comes from
// another program and may be anything.
#pragma once

#include <string>
#include <variant>

namespace door {

enum class ConnectionType { local = 0, serial = 1, telnet = 2 };

struct DropFile {
  ConnectionType connection = ConnectionType::local;
  int handle = -1;  // an open descriptor inherited from the BBS (not checked for local)
  std::string real_name;
  std::string alias;
  int minutes_left = 0;
  int emulation = 0;  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  int node = 0;
};

// What is wrong with the file, as one line for the sysop (without the program's name).
struct DropFileError {
  std::string message;
};

std::variant<DropFile, DropFileError> read_drop_file(const char* path);

}  // namespace door
