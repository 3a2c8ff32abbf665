// Reaching the printer: a file, the spooler or a command of the user's own setting. A
// printout for a command is gathered in memory and handed to it whole when it ends, as
// its standard input: the command takes the time it takes while the program goes on,
// so a slow spooler or printer never holds the screen.
#include "console/files/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/base/signal_check.h"

extern char** environ;

namespace console {
namespace {

bool only_when_set = false;
// Printer commands started and not yet seen to end.
std::vector<pid_t> printouts;

// Collects the printer commands that have ended.
void reap_printouts() {
  std::erase_if(printouts, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

// Starts argv with the printout at input as its standard input and its output
// discarded, so that nothing it says lands on the screen.
Status start_printout(char* const argv[], int input) {
  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
    return Failure{std::strerror(error)};
  }
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return Failure{std::strerror(error)};
  }
  // The program ignores SIGPIPE for itself; the command gets the default, as any command
  // started from a shell does, so a pipeline of its own ends when its reader goes.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // Each step says 0 when done, else its error; the first error ends the setting up.
  int error = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (error == 0) error = posix_spawnp(&child, argv[0], &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Failure{std::strerror(error)};
  printouts.push_back(child);
  return {};
}

// A stream in memory that becomes the command's input when it closes.
TextWriter printout_for(std::vector<std::string> argv) {
  reap_printouts();
  const int memory = memfd_create("kestriad-printout", MFD_CLOEXEC);
  if (memory < 0) return TextWriter();
  std::FILE* stream = fdopen(memory, "w+b");
  if (stream == nullptr) {
    close(memory);
    return TextWriter();
  }
  return TextWriter(stream, [argv = std::move(argv)](int input) mutable {
    std::vector<char*> pointers;
    for (std::string& word : argv) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return start_printout(pointers.data(), input);
  });
}

}  // namespace

void set_printer_only_when_set(bool on) {
  only_when_set = on;
}

TextWriter open_printer() {
  // A printer command that dies early must not take the program with it.
  std::signal(SIGPIPE, SIG_IGN);
  const char* setting = std::getenv("KESTRIAD_PRINTER");
  if (setting == nullptr || *setting == '\0') {
    if (only_when_set) return TextWriter();
    return printout_for({"lp"});
  }
  // The user's own setting names the command: running it is the point.
  if (*setting == '|') return printout_for({"sh", "-c", setting + 1});
  return TextWriter(setting, TextWriter::Mode::append);
}

void let_printouts_go(int most_ms) {
  constexpr int step_ms = 10;
  const timespec step{0, step_ms * 1000000L};
  for (int waited = 0;; waited += step_ms) {
    reap_printouts();
    if (printouts.empty() || waited >= most_ms) return;
    heed_signals();
    nanosleep(&step, nullptr);
  }
}

}  // namespace console
