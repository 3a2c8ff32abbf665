// What the tests of kestriad-dat share: a run of the built tool through the shell, and
// a headless program working in a scratch folder, to read what the tool wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "features/articles/sections.h"
#include "support/headless.h"
#include "support/tool_run.h"

namespace kestriad_dat_testing {

// prefix is shell text run first (a ulimit, a trap, a umask).
inline testing_support::ToolRun run_tool(const std::vector<std::string>& args,
                                         const std::string& prefix = "") {
  return testing_support::run_tool_at(KESTRIAD_DAT_PATH, args, prefix);
}

class KestriadDat : public testing_support::HeadlessTest {
 protected:
  KestriadDat() {
    if (!std::filesystem::exists(KESTRIAD_DAT_PATH)) ADD_FAILURE() << "build kestriad-dat first";
  }
  ~KestriadDat() override { articles::reset_article_index(); }
  testing_support::ScratchDirectory dir;
};

}  // namespace kestriad_dat_testing
