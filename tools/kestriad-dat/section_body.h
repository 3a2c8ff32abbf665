// The source unpack writes for a section while it reads the section's body: the body's
// lines, all ending in CR LF, written as they come with their CR bytes dropped, and taken
// away again when the section turns out to be one pack could not write back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/base/status.h"

namespace kestriad_dat {

class SectionBody {
 public:
  SectionBody() = default;
  ~SectionBody();
  SectionBody(const SectionBody&) = delete;
  SectionBody& operator=(const SectionBody&) = delete;

  // Makes the new file at path.
  console::Status open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // Lines as the data file holds them (a part-line too, whose rest comes next).
  console::Status add(std::string_view lines);
  // Closes the file, its last cooked_extra bytes (the start of the end line, written
  // before it was known for one) left off.
  console::Status close(std::uint64_t cooked_extra);
  // Closes and removes the file.
  void discard();

 private:
  console::Status failed() const;

  int fd_ = -1;
  std::string path_;
  std::uint64_t written_ = 0;
  // Room for the most bytes added at once so far, up to a block.
  std::size_t room_ = 0;
  std::unique_ptr<char[]> out_;
};

}  // namespace kestriad_dat
