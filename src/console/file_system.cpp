// The data-file lookup, file removal, settings and the state folder, on the host's
// file system and environment.
#include "console/file_system.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/ascii_case.h"

namespace console {
namespace {

std::filesystem::path data_folder;

}  // namespace

void set_data_folder(const std::filesystem::path& folder) {
  data_folder = folder;
}

std::string data_path(std::string_view name) {
  return data_folder.empty() ? std::string(name) : (data_folder / name).string();
}

std::string find_file_ignoring_case(std::string_view name, const std::filesystem::path& folder) {
  std::string found;
  std::error_code error;
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
    const std::string entry_name = entry.path().filename().string();
    if (!same_ignoring_ascii_case(entry_name, name) || !entry.is_regular_file(error)) continue;
    if (found.empty() || entry_name < found) found = entry_name;
  }
  if (found.empty()) found = name;
  return folder.empty() ? found : (folder / found).string();
}

std::string find_data_file(std::string_view name) {
  return find_file_ignoring_case(name, data_folder);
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
  return error ? error.message() : "";
}

std::string copy_file_into_place(const std::string& from, const std::string& to) {
  const std::string part = to + ".part";
  std::error_code error;
  std::filesystem::remove(part, error);
  if (std::filesystem::copy_file(from, part, error)) std::filesystem::rename(part, to, error);
  if (!error) return "";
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
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : file.parent_path().string();
}

const char* setting(const char* name) {
  return std::getenv(name);
}

std::filesystem::path state_folder() {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "kestriad";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "kestriad";
  }
  return {};
}

}  // namespace console
