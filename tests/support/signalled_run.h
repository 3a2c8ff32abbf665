// A tool run ended by a signal at a moment the test chooses, as a user's Ctrl-C or a
// shutdown ends it: the tool runs under the park library (support/preload/park_shim.cpp),
// which holds it just after a chosen call until the test has signalled it; and the
// folder's entries, to tell what the run left behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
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

// Where a run is held: just after its first call of call (open, rename or renameat2)
// given a name with a part that begins with name (for a rename, the new name).
struct ParkPoint {
  std::string call;
  std::string name;
};

// What LD_PRELOAD must hold for the park library to go into a tool: a sanitizer
// runtime that the tools load as a library of their own must come first, and the test
// runs with the same one.
inline std::string preload_list() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t path = line.find('/');
    if (path != std::string::npos && line.find("/libasan.so", path) != std::string::npos) {
      return line.substr(path) + " " KESTRIAD_PARK_SHIM_PATH;
    }
  }
  return KESTRIAD_PARK_SHIM_PATH;
}

// Whether signal waits in the shared pending set of process pid (kill sends it there;
// it leaves once a thread has taken it, and that thread then runs the handler before
// anything else).
inline bool signal_pending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("ShdPnd:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
  }
  return false;  // the process is gone
}

// The tool started with args in the current folder under the park library, its output
// and messages kept aside (nothing new may stand in the folder but what the tool makes);
// TMPDIR is the current folder, so that a scratch folder of the tool's is seen too.
class ParkedRun {
 public:
  ParkedRun(const std::string& tool, const std::vector<std::string>& args, const ParkPoint& at)
      : messages_(memfd_create("tool messages", MFD_CLOEXEC)) {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const std::string here = std::filesystem::current_path().string();
    const std::string preload = preload_list();
    child_ = fork();
    if (child_ == 0) {
      dup2(messages_, STDOUT_FILENO);
      dup2(messages_, STDERR_FILENO);
      fcntl(ends[1], F_SETFD, 0);  // the tool's own end stays open in it
      setenv("TMPDIR", here.c_str(), 1);
      setenv("LD_PRELOAD", preload.c_str(), 1);
      setenv("KESTRIAD_PARK_CALL", at.call.c_str(), 1);
      setenv("KESTRIAD_PARK_NAME", at.name.c_str(), 1);
      setenv("KESTRIAD_PARK_FD", std::to_string(ends[1]).c_str(), 1);
      std::vector<char*> argv;
      std::string path = tool;
      argv.push_back(path.data());
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    ::close(ends[1]);
    park_ = ends[0];
  }
  ParkedRun(const ParkedRun&) = delete;
  ParkedRun& operator=(const ParkedRun&) = delete;
  ~ParkedRun() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (park_ >= 0) ::close(park_);
    if (messages_ >= 0) ::close(messages_);
  }

  bool started() const { return child_ > 0 && park_ >= 0 && messages_ >= 0; }

  // Waits until the tool is held at its point; false when it ended without reaching it
  // (its end of the socket closed with it).
  bool reached_point() {
    char parked = 0;
    ssize_t got;
    while ((got = ::read(park_, &parked, 1)) < 0 && errno == EINTR) {
    }
    return got == 1;
  }

  // Sends signal, waits until the tool has taken it, and lets the tool go on.
  void signal_and_release(int signal) {
    kill(child_, signal);
    while (signal_pending(child_, signal)) ::usleep(1000);
    const char go = 'g';
    [[maybe_unused]] const ssize_t sent = ::write(park_, &go, 1);
  }

  // The tool's wait status once it has ended.
  int wait_status() {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    return status;
  }

  // What the tool wrote to its standard output and standard error.
  std::string messages() const {
    std::string text;
    char block[4096];
    off_t at = 0;
    for (ssize_t got; (got = ::pread(messages_, block, sizeof block, at)) > 0; at += got) {
      text.append(block, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  pid_t child_ = -1;
  int park_ = -1;
  int messages_ = -1;
  bool ended_ = false;
};

// Waits until run is held at its point, sends signal there and waits for the run's end.
inline void signal_at_point(ParkedRun& run, const ParkPoint& at, int signal, int& status) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.reached_point())
      << "the run ended before its " << at.call << " of " << at.name << ": " << run.messages();
  run.signal_and_release(signal);
  status = run.wait_status();
}

// Runs the tool until it is held at its point (the run has begun to write and nothing
// it writes is in place yet) and sends signal there; expects the run to end by that
// signal and the folder to be as it was before.
inline void expect_signal_leaves_nothing(const std::string& tool,
                                         const std::vector<std::string>& args, const ParkPoint& at,
                                         int signal) {
  const auto before = snapshot(".");
  ParkedRun run(tool, args, at);
  int status = 0;
  ASSERT_NO_FATAL_FAILURE(signal_at_point(run, at, signal, status));
  ASSERT_TRUE(WIFSIGNALED(status)) << status << ": " << run.messages();
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(snapshot("."), before);
}

// Runs the tool until it is held at its point (its output has just been put in place)
// and sends signal there; expects the run to end as a run without the signal does:
// status 0, the same messages, and the folder as a second run of the same command,
// unsignalled, leaves it.
inline void expect_signal_after_output_changes_nothing(const std::string& tool,
                                                       const std::vector<std::string>& args,
                                                       const ParkPoint& at, int signal) {
  ParkedRun run(tool, args, at);
  int status = 0;
  ASSERT_NO_FATAL_FAILURE(signal_at_point(run, at, signal, status));
  ASSERT_TRUE(WIFEXITED(status)) << status << ": " << run.messages();
  EXPECT_EQ(WEXITSTATUS(status), 0) << run.messages();
  const auto signalled = snapshot(".");
  ParkedRun again(tool, args, ParkPoint{});  // held nowhere
  ASSERT_TRUE(again.started());
  EXPECT_FALSE(again.reached_point());
  ASSERT_EQ(again.wait_status(), 0) << again.messages();
  EXPECT_EQ(run.messages(), again.messages());
  EXPECT_EQ(snapshot("."), signalled);
}

// A command of a tool and the point where a test holds it.
struct HeldCommand {
  std::vector<std::string> args;
  ParkPoint at;
};

// One of the checks above, for every command and each of SIGINT, SIGTERM and SIGHUP.
using SignalCheck = void (*)(const std::string& tool, const std::vector<std::string>& args,
                             const ParkPoint& at, int signal);
inline void check_each_signal(const std::string& tool, const std::vector<HeldCommand>& commands,
                              SignalCheck check) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const HeldCommand& command : commands) {
      SCOPED_TRACE(command.args[0] + " " + strsignal(signal));
      check(tool, command.args, command.at, signal);
    }
  }
}

}  // namespace testing_support
