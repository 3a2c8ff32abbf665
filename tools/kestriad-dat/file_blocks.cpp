// The block reads and the gathered writes of file_blocks.h.
#include "file_blocks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/files/file_system.h"

namespace kestriad_dat {

// Reads go by descriptor into the caller's block, while writes gather in a buffer that must be
// started on a descriptor before anything is added. Failures come back with their reason, and an
// interrupted call is tried again once the leaving signal has been heeded.
console::Expected<File> open_source(const std::string& path) {
  File in(console::open_regular_file(path.c_str()), std::fclose);
  if (in) return in;
  // Asked only after the open has failed, to find a reason; a path that passes gets the general
  // wording.
  const console::Status problem = tools::check_regular_file(path);
  return console::Failure{"cannot read " + tools::escaped(path) + ": " +
                          (problem ? "cannot be opened" : problem.why())};
}

console::Expected<std::string_view> read_block(int fd, const std::string& path, Block& block,
                                               std::optional<std::uint64_t> at) {
  for (;;) {
    tools::heed_leaving_signal();
    // pread leaves the file's own position where it was, so reads at an offset don't disturb
    // sequential ones.
    const ssize_t count = at ? ::pread(fd, block.data.get(), block_size, static_cast<off_t>(*at))
                             : ::read(fd, block.data.get(), block_size);
    if (count >= 0) return std::string_view(block.data.get(), static_cast<std::size_t>(count));
    if (errno != EINTR) {
      return console::Failure{"cannot read " + tools::escaped(path) + ": " + std::strerror(errno)};
    }
  }
}

void OutputBuffer::start(int fd) {
  // Allocated once and kept for later files; anything gathered but not sent is dropped here.
  if (!data_) data_ = std::make_unique_for_overwrite<char[]>(capacity);
  fd_ = fd;
  size_ = 0;
  sent_ = 0;
}

console::Status OutputBuffer::add(std::string_view bytes) {
  // Adding 2,000,000 bytes to an empty buffer fills its 1,572,928, sends them, and keeps the other
  // 427,072, below the megabyte that triggers a send.
  while (bytes.size() > capacity - size_) {
    const std::size_t part = capacity - size_;
    std::memcpy(end(), bytes.data(), part);
    size_ += part;
    bytes.remove_prefix(part);
    if (console::Status sent = send(); !sent) return sent;
  }
  std::memcpy(end(), bytes.data(), bytes.size());
  size_ += bytes.size();
  return send_if_full();
}

// Every byte goes out; a leaving signal that breaks a write ends the run.
console::Status OutputBuffer::send() {
  std::string_view bytes(data_.get(), size_);
  if (watcher_) watcher_(bytes);
  sent_ += bytes.size();
  // Only the count is reset; the view still covers the bytes to write.
  size_ = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      tools::heed_leaving_signal();
      continue;
    }
    if (written <= 0) return tools::system_failure();
    // A write may take only part, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace kestriad_dat
