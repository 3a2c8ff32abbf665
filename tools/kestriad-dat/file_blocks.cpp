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
  // The path is checked only after the open failed, to find a reason for the message; if the check
  // finds nothing wrong, the general words stand in.
  const console::Status problem = tools::check_regular_file(path);
  return console::Failure{"cannot read " + tools::escaped(path) + ": " +
                          (problem ? "cannot be opened" : problem.why())};
}

console::Failure stopped() {
  return {"stopped by a signal"};
}

console::Failure grew_shorter(const std::string& path) {
  return {"cannot read " + tools::escaped(path) + ": it grew shorter while it was read"};
}

// The view returned points into block, so it holds only until block is read into again. Block must
// have a size already: with none, a read of zero bytes would pass for the end of the file.
console::Expected<std::string_view> read_block(int fd, const std::string& path,
                                               std::vector<char>& block, const StopCheck& stop,
                                               std::optional<std::uint64_t> at) {
  // A read broken by a signal comes round again, so stop is asked before it is retried.
  for (;;) {
    if (stop.asked()) return stopped();
    const ssize_t count = at ? ::pread(fd, block.data(), block.size(), static_cast<off_t>(*at))
                             : ::read(fd, block.data(), block.size());
    if (count >= 0) return std::string_view(block.data(), static_cast<std::size_t>(count));
    if (errno != EINTR) {
      return console::Failure{"cannot read " + tools::escaped(path) + ": " + std::strerror(errno)};
    }
  }
}

OutputBuffer::OutputBuffer() : data_(new char[capacity]) {}

console::Status OutputBuffer::add(std::string_view bytes) {
  // With 1,000,000 bytes gathered and 3,000,000 added, the capacity of 2,621,504 takes 1,621,504
  // and is sent; the other 1,378,496 fit, and being over a megabyte go out at send_if_full().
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

// Sending empties the buffer but never enlarges it, so bytes must not exceed capacity.
console::Status OutputBuffer::make_room(std::size_t bytes) {
  return bytes > capacity - size_ ? send() : console::Status();
}

void OutputBuffer::write_through(HelperThread& writer) {
  writer_ = &writer;
  for (std::unique_ptr<char[]>& spare : spares_) spare.reset(new char[capacity]);
}

console::Status OutputBuffer::send() {
  const std::string_view bytes(data_.get(), size_);
  // The first megabyte sent reserves 8 MiB, and the next request comes only when a send would pass
  // that.
  if (reserve_ahead_ && sent_ + bytes.size() > reserved_) {
    const std::uint64_t from = at_.value_or(0) + reserved_;
    reserved_ += std::max<std::uint64_t>(reserve_piece, sent_ + bytes.size() - reserved_);
    tools::reserve_room(fd_, from, at_.value_or(0) + reserved_ - from);
  }
  if (summing_) sum_ = articles::raw_content_sum(bytes, sum_);
  // next_at() counts from sent_, so sent_ may move on only after this.
  const console::Status sent =
      writer_ != nullptr ? hand_over() : write_all(fd_, next_at(), bytes, stop_);
  sent_ += bytes.size();
  size_ = 0;
  return sent;
}

// The buffer goes to the writer thread, and the one handed over longest ago is filled
// next: the writer's queue never holds more than the two others, so that one is done.
console::Status OutputBuffer::hand_over() {
  // Taken by value, as the write runs later on the other thread, when these members may have moved
  // on.
  const int fd = fd_;
  const std::optional<std::uint64_t> at = next_at();
  const std::string_view bytes(data_.get(), size_);
  const console::Status handed = writer_->hand(
      [fd, at, bytes](const StopCheck& stop) { return write_all(fd, at, bytes, stop); }, &handed_);
  if (!handed) return handed;
  // From A filling with B and C spare, the swaps leave B filling, then C and A. Only pointers
  // move, so the view handed over stays good.
  std::swap(data_, spares_[0]);
  std::swap(spares_[0], spares_[1]);
  return {};
}

console::Status write_all(int fd, std::optional<std::uint64_t> at, std::string_view bytes,
                          const StopCheck& stop) {
  while (!bytes.empty()) {
    const ssize_t written = at ? ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*at))
                               : ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      if (stop.asked()) return stopped();
      continue;
    }
    // A count of zero ends the loop too, which would otherwise never finish.
    if (written <= 0) return tools::system_failure();
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (at) *at += static_cast<std::uint64_t>(written);
  }
  return {};
}

console::Status OutputBuffer::finish() {
  if (console::Status sent = send(); !sent) return sent;
  // With a writer, send() only queues the bytes; handed_ is final once the queue is empty.
  settle();
  if (!handed_) return handed_;
  // This cuts the file right after the bytes sent, so room must not be reserved for a part with
  // others behind it.
  if (reserved_ > sent_ && ::ftruncate(fd_, static_cast<off_t>(at_.value_or(0) + sent_)) != 0) {
    return tools::system_failure();
  }
  return {};
}

}  // namespace kestriad_dat
