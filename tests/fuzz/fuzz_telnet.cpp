// Arbitrary bytes from a caller, over telnet or as plain bytes, whole and split at a point
// the input chooses: both give the same keys, and telnet gives no NUL key. And any text without
// a CR (which the filter reads as Enter, with what follows it) or a NUL (telnet's no-op),
// escaped for the wire, reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // On a telnet connection and on a plain byte stream alike.
  for (const bool telnet : {true, false}) {
    door::TelnetFilter whole(telnet);
    const std::string keys = whole.take(bytes);
    door::TelnetFilter split(telnet);
    const std::size_t at = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const std::string parts = split.take(bytes.substr(0, at)) + split.take(bytes.substr(at));
    if (keys != parts || keys.size() > bytes.size()) std::abort();
    if (telnet && keys.find('\0') != std::string::npos) std::abort();
  }
  std::string text(bytes);
  std::erase(text, '\r');
  std::erase(text, '\0');
  door::TelnetFilter back(true);
  if (back.take(door::telnet_escaped(text)) != text) std::abort();
  return 0;
}
