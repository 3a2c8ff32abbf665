// The unpack command: the data file split into a new folder beside the target, the old
// folder's other files linked into it, and the new folder swapped in for the old.
#include "unpack.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"

namespace kestriad_dat {
namespace {

namespace fs = std::filesystem;

constexpr const char* nothing_written = "; nothing written";

// The entries of the old folder that unpack does not write, linked into the new one
// (folders made anew and filled the same way), so the new folder holds them too and the
// old one is not touched. A place where the new folder holds a file and the old a
// folder, or the other way round, is refused.
console::Status link_old_entries(const fs::path& old_folder, const fs::path& new_folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(old_folder, error)) {
    const fs::path to = new_folder / entry.path().filename();
    struct stat old {
    }, made{};
    if (::lstat(entry.path().c_str(), &old) != 0) return tools::system_failure();
    const bool there = ::lstat(to.c_str(), &made) == 0;
    if (S_ISDIR(old.st_mode)) {
      if (there && !S_ISDIR(made.st_mode)) {
        return console::Failure{tools::escaped(entry.path().string()) + " is a directory"};
      }
      if (!there && ::mkdir(to.c_str(), old.st_mode & 07777) != 0) {
        return console::Failure{"cannot make " + tools::escaped(to.string()) + ": " +
                                tools::system_failure().why};
      }
      if (console::Status linked = link_old_entries(entry.path(), to); !linked) return linked;
    } else if (there && S_ISDIR(made.st_mode)) {
      return console::Failure{tools::escaped(entry.path().string()) + " is not a directory"};
    } else if (!there && ::link(entry.path().c_str(), to.c_str()) != 0) {
      return console::Failure{"cannot keep " + tools::escaped(entry.path().string()) + ": " +
                              tools::system_failure().why};
    }
  }
  if (error)
    return console::Failure{"cannot read " + tools::escaped(old_folder.string()) + ": " +
                            error.message()};
  return {};
}

// Puts the new folder in the place of the old at once where the file system can
// exchange two names; else by two renames, the first undone when the second fails.
console::Status swap_folders(const std::string& made, const std::string& folder) {
  if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return tools::system_failure();
  std::string aside = tools::temporary_beside(folder);
  if (::mkdtemp(aside.data()) == nullptr || ::rename(folder.c_str(), aside.c_str()) != 0) {
    const console::Failure failure = tools::system_failure();
    ::rmdir(aside.c_str());
    return failure;
  }
  if (::rename(made.c_str(), folder.c_str()) != 0) {
    const console::Failure failure = tools::system_failure();
    if (::rename(aside.c_str(), folder.c_str()) != 0) {
      return console::Failure{failure.why + "; the old folder is now " + tools::escaped(aside)};
    }
    return failure;
  }
  // The old folder is where the new one was made, as after an exchange.
  return ::rename(aside.c_str(), made.c_str()) == 0 ? console::Status() : tools::system_failure();
}

}  // namespace

console::Expected<std::vector<std::string>> unpack_data_file(const std::string& path,
                                                             const std::string& folder,
                                                             bool force) {
  const std::string shown = tools::escaped(folder);
  // The new folder is made beside the target and swapped for it by name: ".", ".." or
  // "/" name no place beside.
  fs::path normal = fs::path(folder).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "out/" is the folder out
  const std::string name = normal.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return console::Failure{shown + ": name the folder by its own name (not . or ..)" +
                            nothing_written};
  }
  struct stat status {};
  const bool exists = ::lstat(folder.c_str(), &status) == 0;
  if (exists && !S_ISDIR(status.st_mode)) {
    return console::Failure{shown + " is not a directory" + nothing_written};
  }
  std::error_code error;
  const bool empty = !exists || (fs::is_empty(folder, error) && !error);
  if (!empty && !force) {
    return console::Failure{shown + " is not empty (--force writes into it)" + nothing_written};
  }

  std::string made = tools::temporary_beside(folder);
  if (::mkdtemp(made.data()) == nullptr) {
    return console::Failure{"cannot make a folder beside " + shown + ": " +
                            tools::system_failure().why + nothing_written};
  }
  tools::note_made_folder(made);
  const auto give_up = [&](const std::string& why) -> console::Failure {
    std::error_code left;
    fs::remove_all(made, left);  // the tool's own new folder
    tools::forget_made_folder(made);
    if (left) return {why + "; " + tools::escaped(made) + " is left: " + left.message()};
    return {why + nothing_written};
  };
  // A new folder gets the mode the user's umask gives; one in place of an old folder
  // keeps the old one's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(made.c_str(), exists ? status.st_mode & 07777 : 0777 & ~mask);
  console::Expected<std::vector<std::string>> warnings = split_data_file(path, made);
  if (!warnings) return give_up(warnings.why());
  if (!empty) {
    if (console::Status kept = link_old_entries(folder, made); !kept) return give_up(kept.why());
  }
  // The last moment a signal leaves the old folder as it was; from here on the names
  // change hands, and a signal waits until they have.
  tools::heed_leaving_signal();
  if (empty) {
    // rename() puts a folder in the place of a missing or empty one.
    if (::rename(made.c_str(), folder.c_str()) != 0) {
      return give_up("cannot rename " + tools::escaped(made) + " to " + shown + ": " +
                     tools::system_failure().why);
    }
    tools::forget_made_folder(made);
    return *warnings;
  }
  if (console::Status swapped = swap_folders(made, folder); !swapped) {
    return give_up("cannot put " + tools::escaped(made) + " in the place of " + shown + ": " +
                   swapped.why());
  }
  // made now names the old folder, every file of it that stays linked into the new one.
  tools::forget_made_folder(made);
  fs::remove_all(made, error);
  if (error) {
    warnings->push_back("the old folder stays at " + tools::escaped(made) + ": " + error.message());
  }
  return *warnings;
}

}  // namespace kestriad_dat
