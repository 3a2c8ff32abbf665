// The data-file lookup, file removal and settings, on the host's file system and
// environment.
#include "console/file_system.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/ascii_case.h"

namespace console {
std::string find_file_ignoring_case(std::string_view name) {
  std::string found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string entry_name = entry.path().filename().string();
    if (!same_ignoring_ascii_case(entry_name, name) || !entry.is_regular_file(error)) continue;
    // Directory order is unspecified, so the smallest name is kept: of data.txt and DATA.TXT the
    // latter wins, as 'D' sorts before 'd'.
    if (found.empty() || entry_name < found) found = entry_name;
  }
  return found.empty() ? std::string(name) : found;
}

void remove_file(const char* path) {
  std::remove(path);
}

std::string enter_folder(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return "";
  return std::strerror(errno);
}

std::string make_folders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // A folder that already exists sets no error and so counts as made.
  return error ? error.message() : "";
}

std::string copy_file_into_place(const std::string& from, const std::string& to) {
  const std::string part = to + ".part";
  std::error_code error;
  // copy_file refuses to overwrite by default, so a leftover part file would make the copy fail.
  std::filesystem::remove(part, error);
  // The rename runs only after a full copy, so a copy that fails midway leaves the old target as
  // it was.
  if (std::filesystem::copy_file(from, part, error)) std::filesystem::rename(part, to, error);
  if (!error) return "";
  // A separate code, so that the cleanup cannot overwrite the error reported below.
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
  return error.message();
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string running_program_folder() {
  std::error_code error;
  // On Linux this link names the running executable, whatever the current directory is.
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : file.parent_path().string();
}

// The environment owns the returned text: callers must not free it, and a later setenv may
// invalidate it.
const char* setting(const char* name) {
  return std::getenv(name);
}

}  // namespace console
