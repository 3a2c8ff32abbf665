// The data-file lookup, regular-file reading, whole-file replacement, file removal,
// folders, settings and the state folder, on the host's file system and environment.
#include "console/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/base/ascii_case.h"
#include "console/base/format.h"

namespace console {
namespace {
// Names made by create_beside and not yet put in place.
std::vector<std::string>& unfinished_files() {
  static std::vector<std::string> names;
  return names;
}

void forget_unfinished(const std::string& name) {
  auto& names = unfinished_files();
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// "dir/.name.PID.N" for the target "dir/name": hidden, in the target's own folder (so the
// rename never crosses file systems), and never a name another run is using.
std::string name_beside(std::string_view target, int attempt) {
  const std::size_t slash = target.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : target.substr(0, slash + 1);
  const std::string_view name = target.substr(folder.size());
  const std::string suffix =
      format(".%d.%d", static_cast<long long>(getpid()), static_cast<long long>(attempt));
  // A name near the system's limit of 255 bytes is cut to leave room for the rest.
  constexpr std::size_t name_limit = 255;
  return format("%s.%s%s", folder, name.substr(0, name_limit - 1 - suffix.size()), suffix);
}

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

std::FILE* open_regular_file(const char* path) {
  // Not blocking, so a FIFO's open does not wait for a writer; the file test is made on
  // what was opened, so nothing can be swapped in between.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

bool read_regular_file_blocks(const char* path, std::span<std::uint8_t> buffer,
                              const std::function<bool(std::size_t count)>& each) {
  std::FILE* file = open_regular_file(path);
  if (file == nullptr) return false;
  // Straight from the descriptor into the caller's buffer: one system call a block, no
  // copy through the stream's own buffer.
  const int fd = fileno(file);
  struct stat status;
  std::uint64_t left = fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  bool more = true;
  while (more && left > 0) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    std::size_t count = 0;
    while (count < wanted) {
      const ssize_t got = ::read(fd, buffer.data() + count, wanted - count);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      count += static_cast<std::size_t>(got);
    }
    if (count == 0) break;
    left -= count;
    more = each(count) && count == wanted;
  }
  std::fclose(file);
  return true;
}

std::uint64_t regular_file_size(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

Expected<NewFile> create_beside(const char* target) {
  static const bool cleanup_registered = std::atexit(remove_unfinished_files) == 0;
  (void)cleanup_registered;
  // A file its owner has write-protected stays as it is, as it did when it was opened
  // for writing in place; a link is no such file, whatever it points to.
  struct stat status;
  const bool there = lstat(target, &status) == 0;
  if (there && !S_ISLNK(status.st_mode) && ::access(target, W_OK) != 0) {
    return Failure{std::strerror(errno)};
  }
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name = name_beside(target, attempt);
    // O_EXCL never follows a link and never takes over a file that is already there.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Failure{std::strerror(errno)};
    }
    // The file that takes a regular file's place keeps its permissions (a private
    // report stays private).
    if (there && S_ISREG(status.st_mode)) ::fchmod(fd, status.st_mode & 07777);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      const Failure failure{std::strerror(errno)};
      ::close(fd);
      ::unlink(name.c_str());
      return failure;
    }
    unfinished_files().push_back(name);
    return NewFile{file, std::move(name)};
  }
  return Failure{std::strerror(EEXIST)};
}

bool put_in_place(const std::string& new_name, const char* target, bool whole) {
  const bool placed = whole && std::rename(new_name.c_str(), target) == 0;
  if (!placed) ::unlink(new_name.c_str());
  forget_unfinished(new_name);
  return placed;
}

void remove_unfinished_files() {
  for (const std::string& name : unfinished_files()) ::unlink(name.c_str());
  unfinished_files().clear();
}

void remove_file(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return;
  if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) ::unlink(path);
}

Status enter_folder(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return {};
  return Failure{std::strerror(errno)};
}

Status make_folders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // A run starting beside this one may have made the same folder a moment before.
  std::error_code ignored;
  if (!error || std::filesystem::is_directory(path, ignored)) return {};
  return Failure{error.message()};
}

Status copy_file_into_place(const std::string& from, const std::string& to) {
  errno = 0;
  std::FILE* source = open_regular_file(from.c_str());
  if (source == nullptr) return Failure{errno != 0 ? std::strerror(errno) : "not a regular file"};
  const Expected<NewFile> made = create_beside(to.c_str());
  if (!made) {
    std::fclose(source);
    return Failure{made.why()};
  }
  std::FILE* copy = made->file;
  char block[64 * 1024];
  bool whole = true;
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, source)) > 0;) {
    whole = whole && std::fwrite(block, 1, count, copy) == count;
  }
  whole = std::ferror(source) == 0 && whole;
  std::fclose(source);
  whole = std::fclose(copy) == 0 && whole;
  if (!put_in_place(made->name, to.c_str(), whole)) return Failure{"cannot be written whole"};
  return {};
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string running_program_path() {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : file.string();
}

std::string running_program_folder() {
  const std::string file = running_program_path();
  return file.empty() ? "" : std::filesystem::path(file).parent_path().string();
}

Status check_readable_file(const char* path) {
  if (std::FILE* file = open_regular_file(path)) {
    std::fclose(file);
    return {};
  }
  struct stat status;
  if (::stat(path, &status) != 0) return Failure{std::strerror(errno)};
  return Failure{S_ISREG(status.st_mode) ? "it cannot be read" : "it is not a regular file"};
}

std::string whole_folder_of(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : whole).parent_path().string();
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
