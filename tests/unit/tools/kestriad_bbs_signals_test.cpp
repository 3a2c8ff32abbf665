// kestriad-bbs ended by a signal in the middle of a run: nothing it made stays (no file
// beside its target), the old outputs are as they were, and the run ends by that signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/records.h"
#include "support/signalled_run.h"

namespace {

using testing_support::write_file;

TEST(KestriadBbsSignals, LeaveNothingNewAndTheOldOutputsAsTheyWere) {
  testing_support::ScratchDirectory dir;
  // Boards enough for every output to take many blocks to write.
  write_file("BIG.DAT", search_fixtures::file_bytes(std::vector<search_fixtures::Fields>(
                            5000, {.name = "A board of many", .comment = "a comment"})));
  ASSERT_EQ(
      std::system(
          (std::string(KESTRIAD_BBS_PATH) + " to-csv BIG.DAT -o BIG.csv >/dev/null 2>&1").c_str()),
      0);
  for (const char* old : {"OUT.DAT", "OUT.csv", "OUT.json", "OUT.txt"}) {
    write_file(old, "last month\n");
  }
  // Each held once it has opened its new file beside the target: the search's for its
  // report, which it makes (with the trace's) before it reads the boards.
  testing_support::check_each_signal(
      KESTRIAD_BBS_PATH,
      {
          {{"export", "BIG.DAT", "--format", "json", "--all", "-o", "OUT.json"},
           {"open", ".OUT.json."}},
          {{"search", "BIG.DAT", "--report", "OUT.txt", "--trace", "OUT.DAT"},
           {"open", ".OUT.txt."}},
          {{"to-csv", "BIG.DAT", "-o", "OUT.csv"}, {"open", ".OUT.csv."}},
          {{"from-csv", "BIG.csv", "-o", "OUT.DAT"}, {"open", ".OUT.DAT."}},
      },
      testing_support::expect_signal_leaves_nothing);
}

}  // namespace
