// The source file of a section's body.
#include "section_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "file_blocks.h"
#include "line_scan.h"

namespace kestriad_dat {

// Streams lines into a new file without their CR bytes, then trims or removes it. Calls run open,
// add as often as needed, then close or discard; fd_ is negative while no file is open. Destroying
// an open object closes the descriptor but leaves the file.
SectionBody::~SectionBody() {
  if (fd_ >= 0) ::close(fd_);
}

console::Status SectionBody::failed() const {
  return console::Failure{"cannot write " + tools::escaped(path_) + ": " +
                          tools::system_failure().why};
}

console::Status SectionBody::open(const std::string& path) {
  path_ = path;
  written_ = 0;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd_ < 0 ? failed() : console::Status();
}

console::Status SectionBody::add(std::string_view lines) {
  while (!lines.empty()) {
    const std::string_view part = lines.substr(0, block_size);
    if (part.size() > room_) {
      // Room at least doubles up to a block: from 100, a part of 150 bytes gets 200, one of 500
      // gets 500.
      room_ = std::min(std::max(part.size(), 2 * room_), block_size);
      out_ = std::make_unique_for_overwrite<char[]>(room_ + copy_overrun);
    }
    const char* end = drop_crs(part, out_.get());
    const std::string_view kept(out_.get(), static_cast<std::size_t>(end - out_.get()));
    if (console::Status sent = write_all(fd_, kept); !sent) {
      return console::Failure{"cannot write " + tools::escaped(path_) + ": " + sent.why()};
    }
    written_ += kept.size();
    lines.remove_prefix(part.size());
  }
  return {};
}

console::Status SectionBody::close(std::uint64_t cooked_extra) {
  console::Status closed;
  // Counted without CR bytes, as written_ is: 120 written less 4 leaves 116. More than written_
  // would wrap around.
  if (cooked_extra > 0 && ::ftruncate(fd_, static_cast<off_t>(written_ - cooked_extra)) != 0) {
    closed = failed();
  }
  // fd_ is cleared even if closing fails, so the destructor cannot close it twice.
  if (::close(std::exchange(fd_, -1)) != 0 && closed) closed = failed();
  return closed;
}

void SectionBody::discard() {
  // After a refused open this leaves the file already at path alone.
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  ::unlink(path_.c_str());
}

}  // namespace kestriad_dat
