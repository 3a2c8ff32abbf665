// The helpers of SectionBodies and the write of one body.
#include "section_bodies.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "file_blocks.h"
#include "line_scan.h"

namespace kestriad_dat {
namespace {

// Enough to keep the writes going while the split reads on; a few more than that only
// crowd each other's writes.
constexpr std::size_t helper_count = 4;

}  // namespace

// A thread and the buffers it keeps from one body to the next.
struct SectionBodies::Helper {
  std::vector<char> block = std::vector<char>(block_size);
  std::unique_ptr<char[]> out{new char[block_size + copy_overrun]};
  HelperThread thread;
};

namespace {

console::Status write_body(int in, const std::string& in_path, const std::string& path,
                           std::uint64_t from, std::uint64_t to, std::vector<char>& block,
                           char* out, const StopCheck& stop) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const auto failed = [&](const std::string& why) -> console::Status {
    return console::Failure{"cannot write " + tools::escaped(path) + ": " + why};
  };
  if (fd < 0) return failed(tools::system_failure().why);
  // At most the range: a line's CR byte is dropped, and the room left over given back.
  tools::reserve_room(fd, 0, to - from);
  console::Status written;
  std::uint64_t kept = 0;
  for (std::uint64_t at = from; written && at < to;) {
    const console::Expected<std::string_view> bytes = read_block(in, in_path, block, stop, at);
    if (!bytes) {
      written = bytes.status();
    } else if (bytes->empty()) {
      written = grew_shorter(in_path);
    } else {
      const std::string_view lines = bytes->substr(0, static_cast<std::size_t>(to - at));
      const char* end = drop_crs(lines, out);
      const std::string_view kept_bytes(out, static_cast<std::size_t>(end - out));
      if (console::Status sent = write_all(fd, std::nullopt, kept_bytes, stop); !sent) {
        written = failed(sent.why());
      }
      kept += kept_bytes.size();
      at += lines.size();
    }
  }
  if (written && ::ftruncate(fd, static_cast<off_t>(kept)) != 0) {
    written = failed(tools::system_failure().why);
  }
  if (::close(fd) != 0 && written) written = failed(tools::system_failure().why);
  return written;
}

}  // namespace

SectionBodies::SectionBodies(int fd, const std::string& path) : fd_(fd), path_(path) {
  for (std::size_t k = 0; k < helper_count; ++k) helpers_.push_back(std::make_unique<Helper>());
}

SectionBodies::~SectionBodies() = default;

console::Status SectionBodies::write(const std::string& path, std::uint64_t from,
                                     std::uint64_t to) {
  Helper& helper = *helpers_[next_++ % helpers_.size()];
  console::Status& outcome = outcomes_.emplace_back();
  const int in = fd_;
  const std::string& in_path = path_;
  return helper.thread.hand(
      [in, &in_path, path, from, to, &helper](const StopCheck& stop) {
        return write_body(in, in_path, path, from, to, helper.block, helper.out.get(), stop);
      },
      &outcome);
}

console::Status SectionBodies::finish() {
  for (const std::unique_ptr<Helper>& helper : helpers_) helper->thread.settle();
  for (const console::Status& outcome : outcomes_) {
    if (!outcome) return outcome;
  }
  return {};
}

}  // namespace kestriad_dat
