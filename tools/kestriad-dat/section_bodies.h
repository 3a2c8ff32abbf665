// The bodies of a data file's sections, written out by helper threads beside the split
// that finds them: each a range of the file whose lines all end in CR LF, read again by
// its helper on its own and written with its CR bytes dropped, so that the bytes of a
// body cross no core and the split only looks at them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/base/outcome.h"
#include "worker_threads.h"

namespace kestriad_dat {

class SectionBodies {
 public:
  // Reads the data file through fd (path names it in a message).
  SectionBodies(int fd, const std::string& path);
  ~SectionBodies();

  // Writes the new file at path from the bytes of the data file from offset from up to
  // to, on one of the helpers.
  console::Status write(const std::string& path, std::uint64_t from, std::uint64_t to);
  // Once every body is written: done, or the first failure among them in their order.
  console::Status finish();

 private:
  struct Helper;

  int fd_;
  const std::string& path_;
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::deque<console::Status> outcomes_;  // one a body, in order
  std::size_t next_ = 0;
};

}  // namespace kestriad_dat
