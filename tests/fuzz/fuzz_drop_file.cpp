// Arbitrary bytes as a DOOR32.SYS, read from memory: the reader returns a drop file or
// one line saying what is wrong, and a drop file it returns holds only what the format
// allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = door::drop_file_from_text(
      "door32.sys", std::string(reinterpret_cast<const char*>(data), size));
  if (!result) {
    const std::string& why = result.why();
    if (why.rfind("door32.sys: ", 0) != 0 || why.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const door::DropFile& drop = *result;
  const int type = static_cast<int>(drop.connection);
  if (type < 0 || type > 2 || drop.emulation < 0 || drop.emulation > 4 || drop.node < 0 ||
      drop.minutes_left < 0 || drop.real_name.size() > 80 || drop.alias.size() > 80) {
    std::abort();
  }
  return 0;
}
