// The data-file lookup, file removal, settings and the state folder, on the host's
// file system and environment.
#include "console/file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace console {
namespace {

std::filesystem::path data_folder;

bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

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
    if (!same_ignoring_case(entry_name, name) || !entry.is_regular_file(error)) continue;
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

const char* setting(const char* name) {
  return std::getenv(name);
}

std::filesystem::path state_folder() {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "kestriad";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state" / "kestriad";
  }
  return {};
}

}  // namespace console
