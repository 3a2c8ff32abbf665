// Folders held by one process at a time: an advisory lock on the folder itself, taken
// for as long as the process lasts, as a BBS holds a line.
#pragma once

#include <filesystem>
#include <string>

namespace console {

// Whether another process holds the folder's lock now; false when it cannot be opened.
// The answer is for this moment only: the lock is not kept.
[[nodiscard]] bool folder_lock_held(const std::filesystem::path& folder);

// How taking a folder's lock and entering it went.
struct FolderEntry {
  enum class Outcome { entered, cannot_open, held, cannot_enter };
  Outcome outcome;
  std::string why;  // the system's reason when the folder cannot be opened
};

// Locks the folder for the rest of the process (the lock goes with the process however
// it ends, and no command it starts inherits it) and makes the very folder locked the
// current directory, whatever its name has come to stand for meanwhile. A folder whose
// lock another process holds is refused, never shared.
[[nodiscard]] FolderEntry enter_folder_locked(const std::filesystem::path& folder);

}  // namespace console
