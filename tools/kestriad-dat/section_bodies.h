// The bodies of a data file's sections that unpack writes as sources: each a range of
// the file whose lines all end in CR LF, read again once its end line has come and
// written with its CR bytes dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/base/outcome.h"
#include "file_blocks.h"

namespace kestriad_dat {

class SectionBodies {
 public:
  // Reads the data file through fd (path names it in a message).
  SectionBodies(int fd, const std::string& path);

  // Writes the new file at path from the bytes of the data file from offset from up to
  // to.
  console::Status write(const std::string& path, std::uint64_t from, std::uint64_t to);

 private:
  int fd_;
  const std::string& path_;
  std::vector<char> block_ = std::vector<char>(block_size);
  std::unique_ptr<char[]> out_;
};

}  // namespace kestriad_dat
