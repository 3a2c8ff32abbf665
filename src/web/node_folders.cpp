// Making the node folders, handing them to nobody, and trying them.
#include "web/node_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "console/base/format.h"
#include "console/files/file_system.h"

namespace web {
namespace {

namespace fs = std::filesystem;

// Prepares one folder per node, numbered from 1, in two passes that share make and the one-line
// failure from unusable. hand_node_folders needs root, since it changes owners. check_node_folders
// tries the same folders and the current directory with the rights of the calling process, so its
// result holds for the doors only once root is given up. Both stop at the first failure.
constexpr const char* no_state_folder = "no folder for the node files: set HOME or XDG_STATE_HOME";

console::Failure unusable(const fs::path& folder, const std::string& why) {
  return console::Failure{
      console::format("the doors cannot use their node folder %s (%s): start the server with "
                      "XDG_STATE_HOME set to a folder that the user it serves as can write",
                      folder.c_str(), why)};
}

console::Status make(const fs::path& folder) {
  if (folder.empty()) return console::Failure{no_state_folder};
  if (const console::Status made = console::make_folders(folder.string()); !made) {
    return unusable(folder, made.why());
  }
  return {};
}

}  // namespace

console::Status hand_node_folders(const ServerSettings& settings, const Account& account) {
  for (int node = 1; node <= settings.nodes; ++node) {
    const fs::path folder = settings.node_folder(node);
    if (const console::Status made = make(folder); !made) return made;
    // O_NOFOLLOW fails on a link in the last part of the path, and fchown acts on the folder
    // opened, whatever its name points to by then.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool given = fd >= 0 && ::fchown(fd, account.uid, account.gid) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!given) return unusable(folder, std::strerror(error));
  }
  return {};
}

console::Status check_node_folders(const ServerSettings& settings) {
  for (int node = 1; node <= settings.nodes; ++node) {
    const fs::path folder = settings.node_folder(node);
    if (const console::Status made = make(folder); !made) return made;
    // access judges by the real user, not the effective one; X_OK is needed to reach files inside
    // the folder.
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
      return unusable(folder, std::strerror(errno));
    }
  }
  if (::access(".", R_OK | X_OK) != 0) {
    return console::Failure{console::format(
        "the doors cannot read the data files in the current folder (%s): start the server "
        "in a folder that the user it serves as can read",
        std::strerror(errno))};
  }
  return {};
}

}  // namespace web
