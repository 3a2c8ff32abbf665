// Reading regular files and replacing files whole.
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools {
namespace {

std::string system_reason() {
  return std::strerror(errno);
}

bool write_all(int fd, std::string_view bytes, std::string& why) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      why = written < 0 ? system_reason() : "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The mode a file newly made at path would get, or that of the file it replaces.
mode_t mode_for(const struct stat* old) {
  if (old != nullptr) return old->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::string& path, std::string& why) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = system_reason();
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = system_reason();
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::string regular_file_problem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return system_reason();
  if (S_ISDIR(status.st_mode)) return "is a directory";
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  return {};
}

std::string temporary_beside(const std::string& path) {
  std::filesystem::path target(path);
  // "out/" names the folder out, as "out" does.
  if (!target.has_filename()) target = target.parent_path();
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  return (folder / name).string();
}

std::string replace_file_with(const std::string& path,
                              const std::function<bool(const std::string&, std::string&)>& fill) {
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  // A link is replaced by the new file; a directory, a device or a FIFO is never
  // replaced (renaming over it would take it away).
  if (exists && S_ISDIR(old.st_mode)) return "is a directory";
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return "is not a regular file";

  std::string temporary = temporary_beside(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return system_reason();
  ::fchmod(fd, mode_for(exists && S_ISREG(old.st_mode) ? &old : nullptr));
  ::close(fd);

  std::string why;
  bool done = fill(temporary, why);
  if (done) {
    // Flushed to the disk before the rename, so that a crash leaves the old or the new.
    const int again = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    done = again >= 0 && ::fsync(again) == 0;
    if (!done) why = system_reason();
    if (again >= 0) ::close(again);
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
    why = system_reason();
    done = false;
  }
  if (!done) {
    ::unlink(temporary.c_str());
    return why.empty() ? "the write failed" : why;
  }
  return {};
}

std::string replace_file(const std::string& path, std::string_view bytes) {
  return replace_file_with(path, [&](const std::string& temporary, std::string& why) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      why = system_reason();
      return false;
    }
    bool done = write_all(fd, bytes, why);
    if (::close(fd) != 0 && done) {
      why = system_reason();
      done = false;
    }
    return done;
  });
}

std::string write_new_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return system_reason();
  std::string why;
  bool done = write_all(fd, bytes, why);
  if (::close(fd) != 0 && done) {
    why = system_reason();
    done = false;
  }
  return done ? std::string() : why;
}

bool standard_output_written() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace tools
