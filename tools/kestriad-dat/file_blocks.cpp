// The block reads and the gathered writes of file_blocks.h.
#include "file_blocks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/files/file_system.h"

namespace kestriad_dat {

console::Expected<File> open_source(const std::string& path) {
  File in(console::open_regular_file(path.c_str()), std::fclose);
  if (in) return in;
  const console::Status problem = tools::check_regular_file(path);
  return console::Failure{"cannot read " + tools::escaped(path) + ": " +
                          (problem ? "cannot be opened" : problem.why())};
}

console::Failure grew_shorter(const std::string& path) {
  return {"cannot read " + tools::escaped(path) + ": it grew shorter while it was read"};
}

void Block::fit(std::uint64_t bytes) {
  if (bytes <= size_ || size_ == block_size) return;
  size_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, block_size));
  data_ = std::make_unique_for_overwrite<char[]>(size_);
}

std::optional<std::uint64_t> size_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

console::Expected<std::string_view> read_block(int fd, const std::string& path, Block& block,
                                               std::optional<std::uint64_t> at) {
  for (;;) {
    tools::heed_leaving_signal();
    const ssize_t count = at ? ::pread(fd, block.data(), block.size(), static_cast<off_t>(*at))
                             : ::read(fd, block.data(), block.size());
    if (count >= 0) return std::string_view(block.data(), static_cast<std::size_t>(count));
    if (errno != EINTR) {
      return console::Failure{"cannot read " + tools::escaped(path) + ": " + std::strerror(errno)};
    }
  }
}

console::Status OutputBuffer::add(std::string_view bytes) {
  while (bytes.size() > capacity_ - size_) {
    const std::size_t part = capacity_ - size_;
    std::memcpy(end(), bytes.data(), part);
    size_ += part;
    bytes.remove_prefix(part);
    if (console::Status sent = send(); !sent) return sent;
  }
  std::memcpy(end(), bytes.data(), bytes.size());
  size_ += bytes.size();
  return send_if_full();
}

console::Status OutputBuffer::make_room(std::size_t bytes) {
  if (bytes <= capacity_ - size_) return {};
  console::Status sent = send();
  if (bytes > capacity_) {
    capacity_ = bytes;
    data_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  return sent;
}

console::Status OutputBuffer::send() {
  const std::string_view bytes(data_.get(), size_);
  if (watcher_) watcher_(bytes);
  const console::Status sent = write_all(fd_, bytes);
  sent_ += bytes.size();
  size_ = 0;
  return sent;
}

console::Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      tools::heed_leaving_signal();
      continue;
    }
    if (written <= 0) return tools::system_failure();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace kestriad_dat
