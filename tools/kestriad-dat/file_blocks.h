// Files read and written a block at a time: a source or data file read in blocks, each
// after asking whether a signal has come, and a file written in large pieces, the bytes
// gathered in memory and sent a megabyte at a time, each write checked, so that a full
// disk or a file size limit says why.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/base/status.h"

namespace kestriad_dat {

// The largest read, and the least room any buffer here is made with: a small file costs
// no more than the bytes it can hold, a large one is read and written in large pieces.
constexpr std::size_t block_size = 256 * 1024;
constexpr std::size_t smallest_block = 4096;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Room for one block read, left as it is made: a read says how much of it holds bytes.
class Block {
 public:
  // Grows to hold bytes (up to block_size) in one read; it never shrinks.
  void fit(std::uint64_t bytes);
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = smallest_block;
  std::unique_ptr<char[]> data_ = std::make_unique_for_overwrite<char[]>(smallest_block);
};

console::Expected<File> open_source(const std::string& path);

// What a read again of bytes read before says when they are no longer there.
console::Failure grew_shorter(const std::string& path);

// Reads the next block of fd into block (path names it in a message), from offset at or
// from the file's own position: the bytes, empty at the end of the file. A leaving
// signal ends the run first.
console::Expected<std::string_view> read_block(int fd, const std::string& path, Block& block,
                                               std::optional<std::uint64_t> at = std::nullopt);

// The size of the file open on fd, or nothing when it has none to give.
std::optional<std::uint64_t> size_of(int fd);

// Calls on_block for each block read from fd, to its end however long it has grown; the
// block is fitted to the size it has now.
template <class OnBlock>
console::Status for_each_block(int fd, const std::string& path, Block& block,
                               const OnBlock& on_block) {
  block.fit(size_of(fd).value_or(block_size));
  for (;;) {
    const console::Expected<std::string_view> bytes = read_block(fd, path, block);
    if (!bytes) return bytes.status();
    if (bytes->empty()) return {};
    if (console::Status taken = on_block(*bytes); !taken) return taken;
  }
}

// The same for the regular file at path.
template <class OnBlock>
console::Status for_each_block(const std::string& path, Block& block, const OnBlock& on_block) {
  console::Expected<File> in = open_source(path);
  if (!in) return in.status();
  return for_each_block(fileno(in->get()), path, block, on_block);
}

// Bytes gathered and written to a file at its own position a megabyte at a time. The
// buffer is made when first started, as large as the files it is told of can need, grows
// only when asked for room it lacks, and serves one file after another.
class OutputBuffer {
 public:
  static constexpr std::size_t write_size = 1024 * 1024;

  // most is the most bytes one of its files can take. It only sizes the buffer: more go
  // out all the same, in smaller writes.
  explicit OutputBuffer(std::uint64_t most)
      : capacity_(most >= write_size ? largest : std::max<std::size_t>(most, smallest_block)) {}

  // Starts on fd, with nothing gathered or sent.
  void start(int fd) {
    if (!data_) data_ = std::make_unique_for_overwrite<char[]>(capacity_);
    fd_ = fd;
    size_ = 0;
    sent_ = 0;
  }

  // Shows every byte it sends to watcher, in order, until told otherwise.
  void watch(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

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

  // The bytes sent so far.
  std::uint64_t sent() const { return sent_; }

 private:
  // Short of a megabyte, and room for a block made twice as long.
  static constexpr std::size_t largest = write_size + 2 * block_size + 64;

  std::size_t capacity_;
  int fd_ = -1;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::uint64_t sent_ = 0;
  std::function<void(std::string_view)> watcher_;
};

// Writes all of bytes to fd at its own position; a leaving signal that breaks a write
// ends the run.
console::Status write_all(int fd, std::string_view bytes);

}  // namespace kestriad_dat
