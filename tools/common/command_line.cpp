// Messages and argument reading shared by the maintenance tools.
#include "command_line.h"

#include <cstdio>

namespace tools {

int Tool::fail(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
  return status_error;
}

int Tool::usage_error(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n%s", name_, message.c_str(), usage_);
  return status_error;
}

void Tool::warn(const std::string& where, const std::string& text) const {
  std::fprintf(stderr, "%s: warning: %s: %s\n", name_, where.c_str(), text.c_str());
}

CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  if (argc < 2) {
    line.error = "no command given";
    return line;
  }
  line.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument != "-o") {
      line.names.push_back(argument);
    } else if (i + 1 >= argc) {
      line.error = "-o needs a file name";
    } else if (line.output) {
      line.error = "-o given twice";
    } else {
      line.output = argv[++i];
    }
  }
  return line;
}

bool asks_for_help(const std::string& command) {
  return command == "--help" || command == "-h" || command == "help";
}

}  // namespace tools
