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

console::Status enter_node_folder(int node) {
  namespace fs = std::filesystem;
  const fs::path state = console::state_folder();
  if (state.empty())
    return console::Failure{"no folder for the node files: set HOME or XDG_STATE_HOME"};
  const fs::path folder = state / "nodes" / std::to_string(node);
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
