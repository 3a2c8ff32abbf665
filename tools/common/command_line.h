// What the two maintenance tools share: their exit statuses, their messages, and the
// reading of "COMMAND NAMES... [-o FILE]".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools {

// 1 only for a finding (a check that found something, a key with no section), so that
// scripts can tell a finding from a failure.
constexpr int status_ok = 0;
constexpr int status_findings = 1;
constexpr int status_error = 2;

class Tool {
 public:
  Tool(const char* name, const char* usage) : name_(name), usage_(usage) {}
  // "NAME: message" on standard error; status_error.
  int fail(const std::string& message) const;
  // The same followed by the usage lines.
  int usage_error(const std::string& message) const;
  void warn(const std::string& where, const std::string& text) const;

 private:
  const char* name_;
  const char* usage_;
};

struct CommandLine {
  std::string command;
  std::vector<std::string> names;  // everything but the command and -o FILE
  std::optional<std::string> output;
  std::string error;  // why the arguments cannot be read, when they cannot
};

CommandLine read_command_line(int argc, char** argv);

bool asks_for_help(const std::string& command);

}  // namespace tools
