// Messages and argument reading shared by the maintenance tools.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files.h"

namespace tools {
namespace {

bool among(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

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

int Tool::print_and_end(std::string_view text) const {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return end_output(status_ok);
}

int Tool::end_output(int status) const {
  if (standard_output_written()) return status;
  return fail(std::string("cannot write to standard output: ") +
              (errno != 0 ? std::strerror(errno) : "write error"));
}

bool CommandLine::has(std::string_view option) const {
  return switches.contains(std::string(option)) || values.contains(std::string(option));
}

std::optional<std::string> CommandLine::value(std::string_view option) const {
  const auto found = values.find(std::string(option));
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::string CommandLine::option_outside(std::initializer_list<std::string_view> allowed) const {
  if (output && !among(allowed, "-o")) return "-o";
  for (const auto& [name, value] : values) {
    if (!among(allowed, name)) return name;
  }
  for (const std::string& name : switches) {
    if (!among(allowed, name)) return name;
  }
  return {};
}

CommandLine read_command_line(int argc, char** argv, const OptionNames& options) {
  CommandLine line;
  if (argc < 2) {
    line.error = "no command given";
    return line;
  }
  line.command = argv[1];
  const auto refuse = [&](std::string why) {
    if (line.error.empty()) line.error = std::move(why);
  };
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-o") {
      if (i + 1 >= argc) {
        refuse("-o needs a file name");
      } else if (line.output) {
        refuse("-o given twice");
      } else {
        line.output = argv[++i];
      }
    } else if (among(options.with_value, argument)) {
      if (i + 1 >= argc) {
        refuse(argument + " needs a value");
      } else if (!line.values.emplace(argument, argv[++i]).second) {
        refuse(argument + " given twice");
      }
    } else if (among(options.alone, argument)) {
      if (!line.switches.insert(argument).second) refuse(argument + " given twice");
    } else if (argument.starts_with("--")) {
      refuse("unknown option " + argument);
    } else {
      line.names.push_back(argument);
    }
  }
  return line;
}

bool asks_for_help(const std::string& command) {
  return command == "--help" || command == "-h" || command == "help";
}

bool asks_for_version(const std::string& command) {
  return command == "--version";
}

std::string escaped(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto value = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (value >= 0x20 && value < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += digits[value >> 4];
      out += digits[value & 0xF];
    }
  }
  return out;
}

}  // namespace tools
