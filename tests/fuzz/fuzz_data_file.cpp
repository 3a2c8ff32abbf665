// Arbitrary bytes as the article data file through the integrity check, in memory: the
// check's reading (line 1, then the fast sum of the rest, the stream read a block at a
// time) agrees with a byte-by-byte reading of the rules, and the check says sound just
// when the number is one less than the sum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/files/text_file.h"
#include "features/articles/data_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::HeadlessConsole headless;
  console::TextReader stream(console::TextReader::InMemory{}, bytes);
  const articles::ChecksumReading reading = articles::read_checksum(stream);

  // The rules a byte at a time: CR bytes dropped, nothing after the first Ctrl-Z, line 1
  // up to its line feed or 79 characters, the rest summed.
  std::string first;
  std::int32_t sum = 0;
  bool in_first = true;
  for (char c : bytes.substr(0, bytes.find('\x1a'))) {
    if (c == '\r') continue;
    if (in_first) {
      first += c;
      in_first = c != '\n' && first.size() < articles::checksum_line_limit;
    } else {
      sum = articles::content_sum(std::string_view(&c, 1), sum);
    }
  }
  if (!reading.opened || reading.stated != articles::checksum_line_value(first) ||
      reading.sum != sum || reading.sound() != (reading.stated == articles::checksum_for(sum))) {
    std::abort();
  }
  return 0;
}
