// Arbitrary bytes as a DOOR32.SYS: the reader returns a drop file or one line saying
// what is wrong, and a drop file it returns holds only what the format allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "door/drop_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-drop-file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("door32.sys", data, size);
  const auto result = door::read_drop_file("door32.sys");
  if (const auto* error = std::get_if<door::DropFileError>(&result)) {
    if (error->message.empty() || error->message.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const auto& drop = std::get<door::DropFile>(result);
  const int type = static_cast<int>(drop.connection);
  if (type < 0 || type > 2 || drop.emulation < 0 || drop.emulation > 4 || drop.node < 0 ||
      drop.minutes_left < 0 || drop.real_name.size() > 80 || drop.alias.size() > 80) {
    std::abort();
  }
  return 0;
}
