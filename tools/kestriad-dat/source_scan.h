// The first look pack takes at a source, a block at a time: what it sums to and how
// many bytes and lines it comes to as pack writes it, and the markers its lines hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/base/status.h"
#include "features/articles/data_file.h"

namespace kestriad_dat {

// A source's lines as pack counts and warns about them: the markers a line holds once
// its CR bytes are dropped, and where it stands.
class SourceScan {
 public:
  SourceScan(const std::string& path, std::vector<std::string>& warnings)
      : path_(path), warnings_(warnings) {}

  // The next block; a Ctrl-Z in it is refused.
  console::Status take(std::string_view block);

  std::size_t line_feeds() const { return line_ - 1; }
  // The sum of the bytes as they are read, CR bytes left out.
  std::int32_t raw_sum() const { return sum_; }
  // The bytes as they are read, CR bytes included.
  std::uint64_t raw_size() const { return bytes_; }
  // The lines of the source, a last one without its line feed included.
  std::size_t lines() const { return line_ - 1 + (open_line_ ? 1 : 0); }
  // The sum and the size of the lines as pack writes them, each ending in CR LF.
  std::int32_t sum() const { return open_line_ ? articles::content_sum("\n", sum_) : sum_; }
  std::uint64_t size() const { return bytes_ - crs_ + 2 * lines() - line_feeds(); }

 private:
  void pass(std::string_view bytes);
  void follow_marker(char c);
  void warn(bool& warned, const char* text);

  const std::string& path_;
  std::vector<std::string>& warnings_;
  std::int32_t sum_ = 0;
  std::uint64_t bytes_ = 0, crs_ = 0;
  std::size_t line_ = 1;
  bool open_line_ = false;  // bytes other than CR since the last line feed
  std::size_t marker_ = 0;  // bytes of a marker matched so far in this line
  bool warned_end_ = false, warned_start_ = false;
};

}  // namespace kestriad_dat
