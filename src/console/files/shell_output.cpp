// The shell's own streams, written whole and flushed before the program goes on.
#include "console/files/shell_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace console {
namespace {

Status write_whole(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (std::fflush(stream) == 0 && written) return {};
  return Failure{errno != 0 ? std::strerror(errno) : "the write fell short"};
}

}  // namespace

Status print_for_shell(std::string_view text) {
  return write_whole(stdout, text);
}

void complain_to_shell(std::string_view text) {
  // A complaint that standard error does not take has nowhere else to go.
  static_cast<void>(write_whole(stderr, text));
}

}  // namespace console
