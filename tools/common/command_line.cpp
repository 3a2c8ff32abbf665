// Messages and argument reading shared by the maintenance tools.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files.h"

namespace tools {
namespace {

// Reads a tool's arguments into a CommandLine and prints the tool's messages. The first word is
// the command; the rest are sorted into names, the -o file, options with values and switches, by
// the OptionNames the caller passes. A bad argument does not stop the reading but is recorded in
// status, which the caller has to look at before using the other fields. Output is checked at the
// end, in end_output, so that a failed write turns a success into status_error.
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

// A write error sticks to stdout, so one look at the end also covers earlier writes, such as the
// unchecked fwrite above. Even status_findings gives way to status_error here.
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

// Looks at -o first, then at the values and the switches, each sorted by name, so of several
// strays the one returned need not be the first one typed.
std::optional<std::string> CommandLine::option_outside(
    std::initializer_list<std::string_view> allowed) const {
  if (output && !among(allowed, "-o")) return "-o";
  for (const auto& [name, value] : values) {
    if (!among(allowed, name)) return name;
  }
  for (const std::string& name : switches) {
    if (!among(allowed, name)) return name;
  }
  return std::nullopt;
}

CommandLine read_command_line(int argc, char** argv, const OptionNames& options) {
  CommandLine line;
  if (argc < 2) {
    line.status = console::Failure{"no command given"};
    return line;
  }
  line.command = argv[1];
  // Keeps the first reason: once status holds a failure, later ones are dropped.
  const auto refuse = [&](std::string why) {
    if (line.status) line.status = console::Failure{std::move(why)};
  };
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    // An empty argument also counts as a name, as it does not start with a dash.
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      line.names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // "--name=VALUE" is "--name VALUE" in one word, as Unix programs take it.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    // Without an equals sign, substr up to npos is the whole argument. "--a=b=c" splits at the
    // first sign into "--a" and "b=c", and "--a=" gives an empty value, not a missing one.
    const std::string name = argument.substr(0, equals);
    const std::optional<std::string> joined =
        equals == std::string::npos ? std::nullopt
                                    : std::optional<std::string>(argument.substr(equals + 1));
    // Moves i past the word it takes, even one that starts with a dash: "-o --x" names the file
    // "--x".
    const auto next_value = [&]() -> std::optional<std::string> {
      if (joined) return joined;
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (name == "-o") {
      const std::optional<std::string> file = next_value();
      if (!file) {
        refuse("-o needs a file name");
      } else if (line.output) {
        refuse("-o given twice");
      } else {
        line.output = *file;
      }
    } else if (among(options.with_value, name)) {
      const std::optional<std::string> value = next_value();
      if (!value) {
        refuse(name + " needs a value");
      } else if (!line.values.emplace(name, *value).second) {
        refuse(name + " given twice");
      }
    } else if (among(options.alone, name)) {
      if (joined) {
        refuse(name + " takes no value");
      } else if (!line.switches.insert(name).second) {
        refuse(name + " given twice");
      }
    } else if (argument.starts_with("--")) {
      refuse("unknown option " + name);
    } else {
      refuse("unknown option " + argument);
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
    // Unsigned, since a negative char would index digits out of range: byte 0xC9 becomes "\xc9".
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
