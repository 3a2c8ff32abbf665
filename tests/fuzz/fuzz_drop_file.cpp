// Arbitrary bytes as a DOOR32.SYS: the reader returns a drop file or one line saying
// what is wrong, and a drop file it returns holds only what the format allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/drop_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-drop-file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("door32.sys", data, size);
  const auto result = door::read_drop_file("door32.sys");
  if (!result) {
    if (result.why().empty() || result.why().find('\n') != std::string::npos) std::abort();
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
