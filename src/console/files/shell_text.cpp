// The shell's own streams, written whole and flushed before the program goes on.
#include "console/files/shell_text.h"

#include <cstdio>

namespace console {
namespace {

bool write_whole(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace

bool print_for_shell(std::string_view text) {
  return write_whole(stdout, text);
}

void complain_to_shell(std::string_view text) {
  write_whole(stderr, text);
}

}  // namespace console
