// Running a built tool as its users do, through the shell, with its output collected.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/headless.h"

namespace testing_support {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// prefix is shell text run first in the same shell (a ulimit, a trap); stdout_to, when
// given, takes the tool's standard output in place of the collected file.
inline ToolRun run_tool_at(const std::string& tool, const std::vector<std::string>& args,
                           const std::string& prefix = "", const std::string& stdout_to = "") {
  std::string command = prefix + " " + shell_quoted(tool);
  for (const std::string& arg : args) command += " " + shell_quoted(arg);
  command += " >" + (stdout_to.empty() ? std::string("tool.out") : stdout_to) + " 2>tool.err";
  write_file("tool.out", "");
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file("tool.out"), read_file("tool.err")};
}

}  // namespace testing_support
