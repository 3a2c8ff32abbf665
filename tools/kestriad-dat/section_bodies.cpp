// The write of one section's body.
#include "section_bodies.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/command_line.h"
#include "common/files.h"
#include "line_scan.h"

namespace kestriad_dat {

// Copies a byte range of an open data file into a new file, a block at a time, dropping CR bytes
// through a buffer that later calls reuse. The data file's descriptor is not closed here, and path
// must outlive the object, which keeps a reference to it.
SectionBodies::SectionBodies(int fd, const std::string& path)
    : fd_(fd), path_(path), out_(new char[block_size + copy_overrun]) {}

console::Status SectionBodies::write(const std::string& path, std::uint64_t from,
                                     std::uint64_t to) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const auto failed = [&](const std::string& why) -> console::Status {
    return console::Failure{"cannot write " + tools::escaped(path) + ": " + why};
  };
  if (fd < 0) return failed(tools::system_failure().why);
  console::Status written;
  for (std::uint64_t at = from; written && at < to;) {
    const console::Expected<std::string_view> bytes = read_block(fd_, path_, block_, at);
    if (!bytes) {
      written = bytes.status();
    } else if (bytes->empty()) {
      written = grew_shorter(path_);
    } else {
      // A block can reach past the range: with 10 bytes left, only its first 10 are taken.
      const std::string_view lines = bytes->substr(0, static_cast<std::size_t>(to - at));
      const char* end = drop_crs(lines, out_.get());
      const std::string_view kept(out_.get(), static_cast<std::size_t>(end - out_.get()));
      if (console::Status sent = write_all(fd, kept); !sent) written = failed(sent.why());
      // Advances by the bytes read, CR bytes included, since at is an offset in the data file.
      at += lines.size();
    }
  }
  if (::close(fd) != 0 && written) written = failed(tools::system_failure().why);
  return written;
}

}  // namespace kestriad_dat
