// What the tests of kestriad-dat share: a run of the built tool through the shell.
#pragma once

#include <string>
#include <vector>

#include "support/tool_run.h"

namespace kestriad_dat_testing {

// prefix is shell text run first (a ulimit, a trap, a umask).
inline testing_support::ToolRun run_tool(const std::vector<std::string>& args,
                                         const std::string& prefix = "") {
  return testing_support::run_tool_at(KESTRIAD_DAT_PATH, args, prefix);
}

inline bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace kestriad_dat_testing
