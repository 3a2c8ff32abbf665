// Running a built tool as its users do, through the shell, with its output collected.
#pragma once

#include <gtest/gtest.h>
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

// Whether a tool's output or a file it wrote holds part.
inline bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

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

// A run of a tool that must fail: its arguments, its status and the first line it
// writes to standard error.
struct ToolRefusal {
  std::vector<std::string> args;
  int status;
  std::string err;
};

template <class Run>
void expect_refusals(const std::vector<ToolRefusal>& refusals, Run run) {
  for (const ToolRefusal& r : refusals) {
    std::string shown;
    for (const std::string& arg : r.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const ToolRun result = run(r.args);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), r.err);
  }
}

}  // namespace testing_support
