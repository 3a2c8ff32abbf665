// Reading regular files and replacing files whole, through the console's own file
// operations: the regular-file open and the new file beside its target.
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/leaving.h"
#include "console/files/file_system.h"

namespace tools {
namespace {

std::string system_reason() {
  return std::strerror(errno);
}

bool write_all(std::FILE* file, std::string_view bytes, std::string& why) {
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    why = written ? system_reason() : std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace

std::string regular_file_problem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return system_reason();
  if (S_ISDIR(status.st_mode)) return "is a directory";
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  return {};
}

std::optional<std::string> read_regular_file(const std::string& path, std::string& why) {
  std::FILE* file = console::open_regular_file(path.c_str());
  if (file == nullptr) {
    why = regular_file_problem(path);
    if (why.empty()) why = "cannot be opened";
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    heed_leaving_signal();
    bytes.append(block, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    why = system_reason();
    return std::nullopt;
  }
  return bytes;
}

std::string replace_file_with(const std::string& path,
                              const std::function<bool(const std::string&, std::string&)>& fill) {
  struct stat old {};
  // A link is replaced by the new file; a directory, a device or a FIFO never is
  // (renaming over it would take it away).
  if (::lstat(path.c_str(), &old) == 0 && !S_ISLNK(old.st_mode)) {
    if (S_ISDIR(old.st_mode)) return "is a directory";
    if (!S_ISREG(old.st_mode)) return "is not a regular file";
  }
  std::string made;
  errno = 0;
  std::FILE* file = console::create_beside(path.c_str(), made);
  if (file == nullptr) return errno != 0 ? system_reason() : "is write-protected";
  std::fclose(file);
  std::string why;
  const bool whole = fill(made, why);
  if (!console::put_in_place(made, path.c_str(), whole)) {
    if (whole) why = system_reason();
    return why.empty() ? "the write failed" : why;
  }
  return {};
}

std::string replace_file(const std::string& path, std::string_view bytes) {
  return replace_file_with(path, [&](const std::string& made, std::string& why) {
    std::FILE* file = std::fopen(made.c_str(), "wb");
    if (file == nullptr) {
      why = system_reason();
      return false;
    }
    return write_all(file, bytes, why);
  });
}

std::string write_new_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return system_reason();
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return system_reason();
  }
  std::string why;
  return write_all(file, bytes, why) ? std::string() : why;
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

bool standard_output_written() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace tools
