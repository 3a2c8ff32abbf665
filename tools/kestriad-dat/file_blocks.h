// Files read and written a block at a time: a source or data file read in blocks that
// each ask after a leaving signal first, and a file written in large pieces, the bytes
// gathered in memory and sent a megabyte at a time, each write checked, so that a full
// disk or a file size limit says why.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/base/outcome.h"
#include "console/files/file_system.h"
#include "features/articles/data_file.h"

namespace kestriad_dat {

constexpr std::size_t block_size = 256 * 1024;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

inline console::Expected<File> open_source(const std::string& path) {
  File in(console::open_regular_file(path.c_str()), std::fclose);
  if (in) return in;
  const console::Status problem = tools::check_regular_file(path);
  return console::Failure{"cannot read " + tools::escaped(path) + ": " +
                          (problem ? "cannot be opened" : problem.why())};
}

// Calls on_block for each block read from fd (path names it in a message), asking after
// a leaving signal before each.
template <class OnBlock>
console::Status for_each_block(int fd, const std::string& path, std::vector<char>& block,
                               const OnBlock& on_block) {
  for (;;) {
    tools::heed_leaving_signal();
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      return console::Failure{"cannot read " + tools::escaped(path) + ": " + std::strerror(errno)};
    }
    if (count == 0) return {};
    const console::Status taken = on_block(std::string_view(block.data(), std::size_t(count)));
    if (!taken) return taken;
  }
}

// The same for the regular file at path.
template <class OnBlock>
console::Status for_each_block(const std::string& path, std::vector<char>& block,
                               const OnBlock& on_block) {
  console::Expected<File> in = open_source(path);
  if (!in) return in.status();
  return for_each_block(fileno(in->get()), path, block, on_block);
}

class OutputBuffer {
 public:
  static constexpr std::size_t write_size = 1024 * 1024;

  explicit OutputBuffer(int fd) : fd_(fd) { pending_.reserve(2 * write_size); }

  // Where the bytes gather; send_if_full() or send() writes them.
  std::string& pending() { return pending_; }
  console::Status send_if_full() {
    return pending_.size() >= write_size ? send() : console::Status();
  }

  console::Status send() {
    sum_ = articles::raw_content_sum(pending_, sum_);
    std::string_view rest = pending_;
    while (!rest.empty()) {
      const ssize_t written = ::write(fd_, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) {
        tools::heed_leaving_signal();
        continue;
      }
      if (written <= 0) return tools::system_failure();
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
    return {};
  }

  // The sum, as the program's check reads it, of every byte sent so far.
  std::int32_t sum() const { return sum_; }

 private:
  int fd_;
  std::string pending_;
  std::int32_t sum_ = 0;
};

}  // namespace kestriad_dat
