// What the two maintenance tools share: their exit statuses, their messages, and the
// reading of "COMMAND NAMES... [--OPTION [VALUE]]... [-o FILE]".
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/base/status.h"

namespace tools {

// 1 only for a finding (a check that found something, a key with no section, two
// editions that differ), so that scripts can tell a finding from a failure.
constexpr int status_ok = 0;
constexpr int status_findings = 1;
constexpr int status_error = 2;

class Tool {
 public:
  explicit Tool(const char* name) : name_(name) {}
  // "NAME: message" on standard error; status_error.
  int fail(const std::string& message) const;
  // The same and a line that points to --help: the one thing wrong, not a page of usage.
  int usage_error(const std::string& message) const;
  void warn(const std::string& where, const std::string& text) const;
  // Prints text (the help, the version) and says whether it reached standard output.
  [[nodiscard]] int print_and_end(std::string_view text) const;
  // status, or status_error with a message when standard output fell short.
  [[nodiscard]] int end_output(int status) const;

 private:
  const char* name_;
};

// The options a tool knows: those followed by a value and those standing alone. Every
// tool knows -o FILE, --help (-h) and --version (-V) besides. A long option may be given
// by a beginning of its name that no other option shares ("--form" for "--format").
struct OptionNames {
  std::initializer_list<std::string_view> with_value;
  std::initializer_list<std::string_view> alone;
};

struct CommandLine {
  // What the line asks for: a command's run, or (the first of them given, or the command
  // "help") the help or the version, which no later word can spoil.
  enum class Asks { command, help, version };
  Asks asks = Asks::command;
  std::string command;             // the first word that is no option
  std::vector<std::string> names;  // everything but the command, -o FILE and options
  std::optional<std::string> output;
  std::map<std::string, std::string> values;  // "--name" -> its value
  std::set<std::string> switches;             // "--name" of options standing alone
  console::Status status;                     // whether the arguments could be read

  bool has(std::string_view option) const;
  std::optional<std::string> value(std::string_view option) const;
  // The first option given that is not among allowed (-o counts as "-o"), if any.
  [[nodiscard]] std::optional<std::string> option_outside(
      std::initializer_list<std::string_view> allowed) const;
};

[[nodiscard]] CommandLine read_command_line(int argc, char** argv, const OptionNames& options = {});

// Bytes as they may be printed: printable ASCII as it is, a backslash as "\\", every
// other byte (control bytes, C1, code page 437 letters) as "\xNN".
[[nodiscard]] std::string escaped(std::string_view bytes);

}  // namespace tools
