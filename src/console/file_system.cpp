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

const char* setting(const char* name) {
  return std::getenv(name);
}

}  // namespace console
