// A file of the folder unpack writes: made new, filled through a buffer that serves one
// file after another, and closed with every write checked.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/status.h"
#include "file_blocks.h"

namespace kestriad_dat {

class FolderFile {
 public:
  static console::Expected<FolderFile> create(const std::string& path, OutputBuffer& out) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
      return console::Failure{"cannot write " + tools::escaped(path) + ": " +
                              tools::system_failure().why};
    out.start(fd);
    return FolderFile(fd, path, out);
  }
  FolderFile(FolderFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), out_(other.out_) {}
  ~FolderFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Called for every line: only a full buffer costs more than a copy.
  console::Status add(std::string_view bytes) { return checked(out_.add(bytes)); }
  console::Status close() {
    console::Status sent = checked(out_.send());
    if (::close(std::exchange(fd_, -1)) != 0 && sent) sent = checked(tools::system_failure());
    return sent;
  }

 private:
  FolderFile(int fd, std::string path, OutputBuffer& out)
      : fd_(fd), path_(std::move(path)), out_(out) {}
  // Inlined on every line; the message is made only for a failure.
  console::Status checked(console::Status status) const { return status ? status : named(status); }
  [[gnu::cold, gnu::noinline]] console::Status named(const console::Status& failed) const {
    return console::Failure{"cannot write " + tools::escaped(path_) + ": " + failed.why()};
  }

  int fd_;
  std::string path_;
  OutputBuffer& out_;
};

}  // namespace kestriad_dat
