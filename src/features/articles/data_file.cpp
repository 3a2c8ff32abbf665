// The integrity check of the article data file: the number on line 1 must be one less
// than the signed byte sum of everything after it, as read through a DOS text stream.
#include "features/articles/data_file.h"

#include "console/base/signal_check.h"
#include "console/files/file_system.h"

namespace articles {

std::string data_file_path(std::string_view name) {
  return console::find_data_file(name);
}

ChecksumReading read_checksum(const char* path) {
  console::TextReader data(path);
  return read_checksum(data);
}

ChecksumReading read_checksum(console::TextReader& data) {
  if (!data.is_open()) return {};
  // A signal is acted on every few thousand bytes, not only at each block.
  constexpr std::size_t bytes_between_checks = 4096;
  ChecksumReader reader;
  for (std::string_view block; !(block = data.next_block()).empty();) {
    for (std::size_t at = 0; at < block.size(); at += bytes_between_checks) {
      reader.take(block.substr(at, bytes_between_checks));
      console::heed_signals();
    }
  }
  return reader.reading();
}

DataFileStatus verify_data_file() {
  const ChecksumReading reading = read_checksum(data_file_path(check_file_name).c_str());
  if (!reading.opened) return check_cannot_open;
  if (!reading.sound()) return check_mismatch;
  return {};
}

}  // namespace articles
