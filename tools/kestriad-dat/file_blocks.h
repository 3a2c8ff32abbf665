// Files read and written a block at a time: a source or data file read in blocks, each
// after asking whether a signal has come, and a file written in large pieces, the bytes
// gathered in memory and sent a megabyte at a time, each write checked, so that a full
// disk or a file size limit says why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/base/status.h"

namespace kestriad_dat {

// The largest read.
constexpr std::size_t block_size = 256 * 1024;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Room for one block read, left as it is made: a read says how much of it holds bytes.
struct Block {
  std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(block_size);
};

console::Expected<File> open_source(const std::string& path);

// Reads the next block of fd into block (path names it in a message), from offset at or
// from the file's own position: the bytes, empty at the end of the file. A leaving
// signal ends the run first.
console::Expected<std::string_view> read_block(int fd, const std::string& path, Block& block,
                                               std::optional<std::uint64_t> at = std::nullopt);

// Calls on_block for each block read from fd, to its end however long it has grown.
template <class OnBlock>
console::Status for_each_block(int fd, const std::string& path, Block& block,
                               const OnBlock& on_block) {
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

// Bytes gathered and written to a file at its own position a megabyte at a time; the
// buffer, made when first started, serves one file after another.
class OutputBuffer {
 public:
  static constexpr std::size_t write_size = 1024 * 1024;

  // Starts on fd, with nothing gathered or sent.
  void start(int fd);
  // Shows every byte it sends to watcher, in order, until told otherwise.
  void watch(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

  // Adds bytes, sending them when a megabyte has gathered.
  console::Status add(std::string_view bytes);
  // Room for bytes more at end() (up to two blocks), for bytes made in place; grown_to()
  // says how far they went.
  console::Status make_room(std::size_t bytes) {
    return bytes <= capacity - size_ ? console::Status() : send();
  }
  char* end() { return data_.get() + size_; }
  void grown_to(const char* new_end) { size_ = static_cast<std::size_t>(new_end - data_.get()); }
  console::Status send_if_full() { return size_ >= write_size ? send() : console::Status(); }

  // Sends what has gathered.
  console::Status send();

  // The bytes sent so far.
  std::uint64_t sent() const { return sent_; }

 private:
  // Short of a megabyte, and room for a block made twice as long.
  static constexpr std::size_t capacity = write_size + 2 * block_size + 64;

  int fd_ = -1;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::uint64_t sent_ = 0;
  std::function<void(std::string_view)> watcher_;
};

}  // namespace kestriad_dat
