// The built-in command interpreter. It knows three command lines and runs nothing else:
// no line ever reaches a host shell, whatever it holds.
#include "console/commands.h"

#include <algorithm>
#include <string>

#include "console/ansi/ansi_driver.h"
#include "console/base/ascii_case.h"
#include "console/console.h"
#include "console/files/text_file.h"

namespace console {
namespace {

constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void type_file(std::string_view name) {
  const std::string path(name);
  TextReader reader(path.c_str());
  if (!reader.is_open()) {
    write_stdout("File not found\n");
    return;
  }
  char piece[512];
  for (std::size_t n; (n = reader.read_piece(piece, sizeof piece)) > 0;) {
    heed_signals();
    write_stdout(std::string_view(piece, n));
  }
  end_ansi_input();
}

}  // namespace

void run_command(std::string_view line) {
  line = trim(line);
  // An empty line runs nothing and says nothing, as at the DOS prompt.
  if (line.empty()) return;
  const auto word_end = std::min(line.find_first_of(blanks), line.size());
  const std::string_view word = line.substr(0, word_end);
  const std::string_view rest = trim(line.substr(word_end));

  if (same_ignoring_ascii_case(word, "ansi") && rest.empty()) {
    load_ansi_driver();
  } else if (same_ignoring_ascii_case(word, "ansi") && same_ignoring_ascii_case(rest, "/u")) {
    unload_ansi_driver();
  } else if (same_ignoring_ascii_case(word, "type") && !rest.empty()) {
    type_file(rest);
  } else {
    write_stdout("Bad command or file name\n");
  }
}

}  // namespace console
