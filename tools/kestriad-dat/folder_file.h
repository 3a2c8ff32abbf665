// A file of the folder unpack writes: made new, filled through a buffer that serves one
// file after another, and closed with every write checked, or taken away again.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/outcome.h"
#include "file_blocks.h"
#include "line_scan.h"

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
  ~FolderFile() { discard_fd(); }

  // Called for every line: only a full buffer costs more than a copy.
  console::Status add(std::string_view bytes) { return checked(out_.add(bytes)); }
  // The lines of a section's body from from on, made in place, up to the first line
  // that holds stop or is not as pack writes it (crlf_body_lines_to_lf).
  console::Expected<BodyLines> add_body_lines(std::string_view text, std::size_t from, char stop) {
    if (console::Status room = out_.make_room(text.size() - from + copy_overrun); !room) {
      return console::Failure{checked(room).why()};
    }
    const BodyLines run = crlf_body_lines_to_lf(text, from, stop, out_.end());
    out_.grown_to(run.to);
    if (console::Status sent = checked(out_.send_if_full()); !sent) {
      return console::Failure{sent.why()};
    }
    return run;
  }
  console::Status close() {
    console::Status sent = checked(out_.finish());
    if (::close(std::exchange(fd_, -1)) != 0 && sent) sent = checked(tools::system_failure());
    return sent;
  }
  // Gone, with what was written.
  void discard() {
    discard_fd();
    ::unlink(path_.c_str());
  }

 private:
  FolderFile(int fd, std::string path, OutputBuffer& out)
      : fd_(fd), path_(std::move(path)), out_(out) {}
  // A write of it the writer thread may still be making must be done before the
  // number can name another file.
  void discard_fd() {
    if (fd_ < 0) return;
    out_.settle();
    ::close(std::exchange(fd_, -1));
  }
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
