// A tool run ended by a signal mid-run, as a user's Ctrl-C or a shutdown ends it: started
// in the folder a test works in, looked at until it has made something there, then
// signalled; and the folder's entries, to tell what the run left behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/headless.h"

namespace testing_support {

// Every entry under folder with a digest of its bytes (a folder's entries as its own).
inline std::map<std::string, std::size_t> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::size_t> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries[entry.path().string()] =
        entry.is_regular_file() ? std::hash<std::string>()(read_file(entry.path())) : 0;
  }
  return entries;
}

inline bool holds_new_entry(const std::map<std::string, std::size_t>& before) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (!before.contains(entry.path().string())) return true;
  }
  return false;
}

// The tool started with args, its output and messages going nowhere (nothing new may
// stand in the folder but what the tool makes); TMPDIR is the current folder, so that
// a scratch folder of the tool's is seen too.
inline pid_t start_tool(const std::string& tool, const std::vector<std::string>& args) {
  const std::string here = std::filesystem::current_path().string();
  const pid_t child = fork();
  if (child == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    setenv("TMPDIR", here.c_str(), 1);
    std::vector<char*> argv;
    std::string path = tool;
    argv.push_back(path.data());
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Runs the tool, and once its first new file or folder stands in the current folder
// sends signal (the run stopped meanwhile, so the signal finds it mid-run); expects the
// run to end by that signal and the folder to be as it was before.
inline void expect_signal_leaves_nothing(const std::string& tool,
                                         const std::vector<std::string>& args, int signal) {
  const auto before = snapshot(".");
  const pid_t child = start_tool(tool, args);
  ASSERT_GT(child, 0);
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
  EXPECT_EQ(snapshot("."), before);
}

}  // namespace testing_support
