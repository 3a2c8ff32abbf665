// Folder locks through flock on the folder's own descriptor.
#include "console/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

bool folder_lock_held(const std::filesystem::path& folder) {
  const int probe = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return false;
  // Closing the probe lets go of the lock it may have taken.
  const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(probe);
  return held;
}

FolderEntry enter_folder_locked(const std::filesystem::path& folder) {
  using Outcome = FolderEntry::Outcome;
  // The descriptor is never closed: the lock lives as long as the process.
  const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) return {Outcome::cannot_open, std::strerror(errno)};
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return {Outcome::held, {}};
  }
  if (::fchdir(lock) != 0) return {Outcome::cannot_enter, std::strerror(errno)};
  return {Outcome::entered, {}};
}

}  // namespace console
