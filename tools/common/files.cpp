// Reading regular files and replacing files whole, through the console's own file
// operations: the regular-file open and the new file beside its target.
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/leaving.h"
#include "console/files/file_system.h"

namespace tools {
namespace {

// Writes bytes and closes the file; the first failure's reason.
console::Status write_all(std::FILE* file, std::string_view bytes) {
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    if (!written) errno = error;
    return system_failure();
  }
  return {};
}

}  // namespace

console::Failure system_failure() {
  return {errno != 0 ? std::strerror(errno) : "the write fell short"};
}

void reserve_room(int fd, std::uint64_t from, std::uint64_t bytes) {
  const int error = errno;
  ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(bytes));
  errno = error;
}

console::Status check_regular_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return system_failure();
  if (S_ISDIR(status.st_mode)) return console::Failure{"is a directory"};
  if (!S_ISREG(status.st_mode)) return console::Failure{"is not a regular file"};
  return {};
}

console::Expected<std::string> read_regular_file(const std::string& path) {
  std::FILE* file = console::open_regular_file(path.c_str());
  if (file == nullptr) {
    const console::Status problem = check_regular_file(path);
    return console::Failure{problem ? "cannot be opened" : problem.why()};
  }
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    heed_leaving_signal();
    bytes.append(block, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return system_failure();
  return bytes;
}

console::Status replace_file_with(const std::string& path,
                                  const std::function<console::Status(std::FILE*)>& fill) {
  struct stat old {};
  // A link is replaced by the new file; a directory, a device or a FIFO never is
  // (renaming over it would take it away).
  if (::lstat(path.c_str(), &old) == 0 && !S_ISLNK(old.st_mode)) {
    if (S_ISDIR(old.st_mode)) return console::Failure{"is a directory"};
    if (!S_ISREG(old.st_mode)) return console::Failure{"is not a regular file"};
  }
  const console::Expected<console::NewFile> made = console::create_beside(path.c_str());
  if (!made) return console::Failure{made.why()};
  std::FILE* file = made->file;
  console::Status filled = fill(file);
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (filled && !closed) filled = system_failure();
  // The last moment a signal leaves the old file as it was.
  if (filled) heed_leaving_signal();
  errno = 0;
  if (!console::put_in_place(made->name, path.c_str(), filled.ok()) && filled) {
    filled = system_failure();
  }
  return filled;
}

console::Status write_in_blocks(std::FILE* file, std::string_view bytes) {
  constexpr std::size_t block = 1 << 16;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    heed_leaving_signal();
    const std::size_t count = std::min(block, bytes.size() - at);
    errno = 0;
    if (std::fwrite(bytes.data() + at, 1, count, file) != count) return system_failure();
  }
  errno = 0;
  if (std::fflush(file) != 0) return system_failure();
  // A signal that came during the last block leaves the old file in place.
  heed_leaving_signal();
  return {};
}

console::Status replace_file(const std::string& path, std::string_view bytes) {
  return replace_file_with(path, [&](std::FILE* file) { return write_in_blocks(file, bytes); });
}

console::Status write_new_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return system_failure();
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const console::Failure failure = system_failure();
    ::close(fd);
    return failure;
  }
  return write_all(file, bytes);
}

std::string temporary_beside(const std::string& path) {
  std::filesystem::path target(path);
  // "out/" names the folder out, as "out" does.
  if (!target.has_filename()) target = target.parent_path();
  // A name near the system's limit of 255 bytes is cut to leave room for the rest.
  constexpr std::size_t name_limit = 255;
  std::string name = ".";
  name += target.filename().string().substr(0, name_limit - 8);
  name += ".XXXXXX";
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  return (folder / name).string();
}

bool standard_output_written() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace tools
