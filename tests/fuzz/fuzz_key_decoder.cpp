// Arbitrary terminal bytes through the key decoder: never a crash; the same keys whether
// the bytes come in one read or one byte at a time; and, read in pieces at any pace,
// never more keys than bytes. The first byte of each piece gives its length (low four
// bits) and the milliseconds since the previous piece (high four bits, times three).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/input/key_decoder.h"

namespace {

std::vector<std::uint16_t> drain(console::KeyDecoder& decoder) {
  std::vector<std::uint16_t> keys;
  while (decoder.has_key()) keys.push_back(decoder.take_key());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  console::KeyDecoder whole;
  whole.feed(bytes, 0);
  whole.expire(1000);
  console::KeyDecoder bytewise;
  for (char byte : bytes) bytewise.feed(std::string_view(&byte, 1), 0);
  bytewise.expire(1000);
  if (drain(whole) != drain(bytewise)) std::abort();

  console::KeyDecoder paced;
  std::uint64_t now = 0;
  std::size_t fed = 0;
  std::size_t keys = 0;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>((control & 0x0F) + 1, size - at);
    now += static_cast<std::uint64_t>(control >> 4) * 3;
    paced.feed(bytes.substr(at, length), now);
    at += length;
    fed += length;
    keys += drain(paced).size();
  }
  paced.expire(now + 1000);
  keys += drain(paced).size();
  if (keys > fed) std::abort();
  return 0;
}
