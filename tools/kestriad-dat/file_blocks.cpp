// The block reads and the gathered writes of file_blocks.h.
#include "file_blocks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/command_line.h"
#include "common/files.h"
#include "console/files/file_system.h"
#include "features/articles/data_file.h"

namespace kestriad_dat {
namespace {

// What reserve_ahead() asks for at a time: most sources are smaller, so one request
// covers a file.
constexpr std::uint64_t reserve_piece = 8u << 20;

}  // namespace

console::Expected<File> open_source(const std::string& path) {
  File in(console::open_regular_file(path.c_str()), std::fclose);
  if (in) return in;
  const console::Status problem = tools::check_regular_file(path);
  return console::Failure{"cannot read " + tools::escaped(path) + ": " +
                          (problem ? "cannot be opened" : problem.why())};
}

console::Failure stopped() {
  return {"stopped by a signal"};
}

console::Expected<std::string_view> read_block(int fd, const std::string& path,
                                               std::vector<char>& block, const StopCheck& stop) {
  for (;;) {
    if (stop.asked()) return stopped();
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count >= 0) return std::string_view(block.data(), static_cast<std::size_t>(count));
    if (errno != EINTR) {
      return console::Failure{"cannot read " + tools::escaped(path) + ": " + std::strerror(errno)};
    }
  }
}

OutputBuffer::OutputBuffer() : data_(new char[capacity]) {}

console::Status OutputBuffer::add(std::string_view bytes) {
  if (bytes.size() > capacity - size_) {
    if (console::Status sent = send(); !sent) return sent;
    if (bytes.size() > capacity) return write_out(bytes);
  }
  std::memcpy(end(), bytes.data(), bytes.size());
  size_ += bytes.size();
  return send_if_full();
}

console::Status OutputBuffer::make_room(std::size_t bytes) {
  return bytes > capacity - size_ ? send() : console::Status();
}

console::Status OutputBuffer::send() {
  const console::Status sent = write_out(std::string_view(data_.get(), size_));
  size_ = 0;
  return sent;
}

console::Status OutputBuffer::write_out(std::string_view bytes) {
  if (reserve_ahead_ && sent_ + bytes.size() > reserved_) {
    const std::uint64_t from = at_.value_or(0) + reserved_;
    reserved_ += std::max<std::uint64_t>(reserve_piece, sent_ + bytes.size() - reserved_);
    tools::reserve_room(fd_, from, at_.value_or(0) + reserved_ - from);
  }
  sum_ = articles::raw_content_sum(bytes, sum_);
  while (!bytes.empty()) {
    const ssize_t written =
        at_ ? ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(*at_ + sent_))
            : ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      if (stop_.asked()) return stopped();
      continue;
    }
    if (written <= 0) return tools::system_failure();
    bytes.remove_prefix(static_cast<std::size_t>(written));
    sent_ += static_cast<std::uint64_t>(written);
  }
  return {};
}

console::Status OutputBuffer::finish() {
  if (console::Status sent = send(); !sent) return sent;
  if (reserved_ > sent_ && ::ftruncate(fd_, static_cast<off_t>(at_.value_or(0) + sent_)) != 0) {
    return tools::system_failure();
  }
  return {};
}

}  // namespace kestriad_dat
