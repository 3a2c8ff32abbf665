// kestriad-dat signalled in the middle of pack or unpack: nothing it made stays beside
// the target, the old output is as it was, and the run ends by that signal. Signalled
// once its output is in place, the run is done and ends as it would have without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/signalled_run.h"

namespace {

using testing_support::write_file;

// A source folder of four sources of many read blocks each, the file packed from it,
// and the outputs of last month that a new run would replace.
class SignalledRun : public ::testing::Test {
 protected:
  SignalledRun() {
    std::filesystem::create_directory("sources");
    std::string lines;
    for (int n = 0; lines.size() < (2u << 20); ++n) {
      lines += "line " + std::to_string(n) + " of a long article about boards and modems\n";
    }
    std::string order;
    for (const char* key : {"COMPLETE", "LOCAL", "INFORMATION", "KESTRIAD"}) {
      write_file(std::string("sources/") + key + ".txt", lines);
      order += std::string(key) + ".txt\n";
    }
    write_file("sources/order.list", order);
    write_file("OUT.DAT", "last month\n");
    std::filesystem::create_directory("month");
    write_file("month/COMPLETE.txt", "last month's article\n");
    write_file("month/notes", "my notes\n");
    const int packed = std::system(
        (std::string(KESTRIAD_DAT_PATH) + " pack sources -o BIG.DAT >/dev/null 2>&1").c_str());
    if (packed != 0) ADD_FAILURE() << "pack of the source folder failed";
  }
  testing_support::ScratchDirectory dir;
};

const std::vector<std::string> pack = {"pack", "sources", "-o", "OUT.DAT"};
const std::vector<std::string> unpack = {"unpack", "BIG.DAT", "-o", "month", "--force"};

TEST_F(SignalledRun, LeavesNothingNewAndTheOldOutputAsItWas) {
  // Held once the new file beside the target, or the first file of the new folder, is
  // open.
  testing_support::check_each_signal(KESTRIAD_DAT_PATH,
                                     {{pack, {"open", ".OUT.DAT."}}, {unpack, {"open", ".month."}}},
                                     testing_support::expect_signal_leaves_nothing);
}

TEST_F(SignalledRun, AfterTheOutputIsInPlaceEndsAsDone) {
  // Held once the new file, or the new folder, has taken the old one's name.
  testing_support::check_each_signal(
      KESTRIAD_DAT_PATH, {{pack, {"rename", "OUT.DAT"}}, {unpack, {"renameat2", "month"}}},
      testing_support::expect_signal_after_output_changes_nothing);
}

}  // namespace
