// The node folders of door mode under the state folder, and their locks.
#include "door/node_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "console/base/format.h"
#include "console/files/file_system.h"

namespace door {

namespace fs = std::filesystem;

fs::path node_folder(int node) {
  const fs::path state = console::state_folder();
  return state.empty() ? fs::path() : state / "nodes" / std::to_string(node);
}

bool node_in_use(int node) {
  const fs::path folder = node_folder(node);
  if (folder.empty()) return false;
  const int probe = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return false;
  // Closing the probe lets go of the lock it may have taken.
  const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(probe);
  return held;
}

console::Status enter_node_folder(int node) {
  const fs::path folder = node_folder(node);
  if (folder.empty())
    return console::Failure{"no folder for the node files: set HOME or XDG_STATE_HOME"};
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return console::Failure{console::format("cannot create the node folder %s: %s", folder.c_str(),
                                            error.message().c_str())};
  }
  // The lock lives as long as the process: the descriptor is never closed, and goes
  // with the process however it ends. It is no printer command's to inherit.
  const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) {
    return console::Failure{console::format("cannot open the node folder %s: %s", folder.c_str(),
                                            std::strerror(errno))};
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return console::Failure{
        console::format("node %d is in use by another door (%s is locked)", node, folder.c_str())};
  }
  console::set_data_folder(fs::current_path(error));
  // Into the very folder locked, whatever its name has come to stand for meanwhile.
  if (error || ::fchdir(lock) != 0) {
    return console::Failure{console::format("cannot work in the node folder %s", folder.c_str())};
  }
  return {};
}

}  // namespace door
