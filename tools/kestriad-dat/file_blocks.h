// Files read and written a block at a time: a source or data file read in blocks, each
// after asking whether to stop, and a file written in large pieces, the bytes gathered
// in memory and sent a megabyte at a time, each write checked, so that a full disk or a
// file size limit says why.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/base/outcome.h"
#include "worker_threads.h"

namespace kestriad_dat {

constexpr std::size_t block_size = 256 * 1024;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

console::Expected<File> open_source(const std::string& path);

// What a read or write that was told to stop says; the run ends by the signal before
// anyone reads it.
console::Failure stopped();

// What a read again of bytes read before says when they are no longer there.
console::Failure grew_shorter(const std::string& path);

// Reads the next block of fd into block (path names it in a message), from offset at or
// from the file's own position: the bytes, empty at the end of the file.
console::Expected<std::string_view> read_block(int fd, const std::string& path,
                                               std::vector<char>& block, const StopCheck& stop,
                                               std::optional<std::uint64_t> at = std::nullopt);

// Calls on_block for each block read from fd, asking stop first.
template <class OnBlock>
console::Status for_each_block(int fd, const std::string& path, std::vector<char>& block,
                               const OnBlock& on_block, const StopCheck& stop = StopCheck()) {
  for (;;) {
    const console::Expected<std::string_view> bytes = read_block(fd, path, block, stop);
    if (!bytes) return bytes.status();
    if (bytes->empty()) return {};
    if (console::Status taken = on_block(*bytes); !taken) return taken;
  }
}

// The same for the regular file at path.
template <class OnBlock>
console::Status for_each_block(const std::string& path, std::vector<char>& block,
                               const OnBlock& on_block, const StopCheck& stop = StopCheck()) {
  console::Expected<File> in = open_source(path);
  if (!in) return in.status();
  return for_each_block(fileno(in->get()), path, block, on_block, stop);
}

// Bytes gathered and written to a file a megabyte at a time: at the file's own
// position, or from a given offset on, so that threads can fill parts of one file that
// are known beforehand. The buffer is made once, never grows or shrinks, and serves one
// file after another.
class OutputBuffer {
 public:
  static constexpr std::size_t write_size = 1024 * 1024;

  OutputBuffer();

  // Starts on fd (at offset at, or at its own position), with nothing gathered or sent.
  void start(int fd, std::optional<std::uint64_t> at = std::nullopt,
             const StopCheck& stop = StopCheck()) {
    settle();
    fd_ = fd;
    at_ = at;
    stop_ = stop;
    size_ = 0;
    sum_ = 0;
    sent_ = 0;
    reserved_ = 0;
    handed_ = {};
  }

  // Hands each write to writer, and fills another buffer meanwhile.
  void write_through(HelperThread& writer);
  // Returns once no write handed over is left; what it came to shows at the next send.
  void settle() {
    if (writer_ != nullptr) writer_->settle();
  }

  // Sums what it sends, for sum().
  void sum_what_is_sent() { summing_ = true; }

  // Asks the file system for the room of the file's blocks a piece ahead of the writes,
  // given back past the end by finish(): a file written in many pieces then costs less
  // to write.
  void reserve_ahead() { reserve_ahead_ = true; }

  // Adds bytes, sending them when a megabyte has gathered.
  console::Status add(std::string_view bytes);
  // Room for at least bytes more at end(), for bytes made in place; grown_to() says how
  // far they went.
  console::Status make_room(std::size_t bytes);
  char* end() { return data_.get() + size_; }
  void grown_to(const char* new_end) { size_ = static_cast<std::size_t>(new_end - data_.get()); }
  console::Status send_if_full() { return size_ >= write_size ? send() : console::Status(); }

  // Sends what has gathered.
  console::Status send();
  // Sends the rest and gives back the room reserved past the end.
  console::Status finish();

  // The sum, as the program's check reads it, of every byte sent so far (once asked
  // for), and their count.
  std::int32_t sum() const { return sum_; }
  std::uint64_t sent() const { return sent_; }
  const StopCheck& stop() const { return stop_; }

 private:
  static constexpr std::size_t capacity = 2 * write_size + 2 * block_size + 64;
  console::Status hand_over();
  // Where the next bytes sent go: at an offset, or at the file's own position.
  std::optional<std::uint64_t> next_at() const {
    return at_ ? std::optional<std::uint64_t>(*at_ + sent_) : std::nullopt;
  }

  int fd_ = -1;
  std::optional<std::uint64_t> at_;
  StopCheck stop_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::int32_t sum_ = 0;
  std::uint64_t sent_ = 0;
  bool summing_ = false;
  bool reserve_ahead_ = false;
  std::uint64_t reserved_ = 0;
  HelperThread* writer_ = nullptr;
  // Those being written, the one handed over longest ago first.
  std::array<std::unique_ptr<char[]>, HelperThread::queue_limit> spares_;
  console::Status handed_;  // how the writes handed over went: the first failure
};

// Writes all of bytes to fd, at offset at or at its own position, asking stop when a
// signal breaks a write.
console::Status write_all(int fd, std::optional<std::uint64_t> at, std::string_view bytes,
                          const StopCheck& stop);

}  // namespace kestriad_dat
