// kestriad-dat ended by a signal in the middle of pack or unpack: nothing it made stays
// beside the target, the old output is as it was, and the run ends by that signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

// Every entry under folder with a digest of its bytes (a folder's entries as its own).
std::map<std::string, std::size_t> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::size_t> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries[entry.path().string()] =
        entry.is_regular_file() ? std::hash<std::string>()(read_file(entry.path())) : 0;
  }
  return entries;
}

bool holds_new_entry(const std::map<std::string, std::size_t>& before) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (!before.contains(entry.path().string())) return true;
  }
  return false;
}

pid_t start(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    // Nothing new may stand in the folder but what the tool makes.
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    std::vector<char*> argv;
    static std::string tool = KESTRIAD_DAT_PATH;
    argv.push_back(tool.data());
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// A source folder of 32 MB in four sources, the file packed from it, and the outputs of
// last month that a new run would replace.
class SignalledRun : public ::testing::Test {
 protected:
  SignalledRun() {
    std::filesystem::create_directory("sources");
    std::string lines;
    for (int n = 0; lines.size() < (8u << 20); ++n) {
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

TEST_F(SignalledRun, LeavesNothingNewAndTheOldOutputAsItWas) {
  const std::vector<std::string> pack = {"pack", "sources", "-o", "OUT.DAT"};
  const std::vector<std::string> unpack = {"unpack", "BIG.DAT", "-o", "month", "--force"};
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& args : {pack, unpack}) {
      SCOPED_TRACE(args[0] + " " + strsignal(signal));
      const auto before = snapshot(".");
      const pid_t child = start(args);
      ASSERT_GT(child, 0);
      // Mid-run is when its first new file or folder stands beside the target; stopped
      // there, the signal waits for it to go on.
      int status = 0;
      bool ended = false;
      while (!holds_new_entry(before) && !ended) ended = waitpid(child, &status, WNOHANG) == child;
      ASSERT_FALSE(ended) << "the run ended before it made anything";
      kill(child, SIGSTOP);
      kill(child, signal);
      kill(child, SIGCONT);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), signal);
      ASSERT_EQ(snapshot("."), before);
    }
  }
}

}  // namespace
