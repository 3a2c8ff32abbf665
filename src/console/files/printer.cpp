// Reaching the printer: a file, the spooler or a command of the user's own setting.
#include "console/files/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

namespace console {
namespace {

// Starts argv with its standard input fed from the returned stream and its output
// discarded, so that nothing it says lands on the screen.
TextWriter spawn_fed(char* const argv[]);

bool only_when_set = false;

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
    char lp[] = "lp";
    char* const argv[] = {lp, nullptr};
    return spawn_fed(argv);
  }
  if (*setting == '|') {
    // The user's own setting names the command: running it is the point.
    std::string command = setting + 1;
    char sh[] = "sh";
    char dash_c[] = "-c";
    char* const argv[] = {sh, dash_c, command.data(), nullptr};
    return spawn_fed(argv);
  }
  return TextWriter(setting, TextWriter::Mode::append);
}

namespace {

TextWriter spawn_fed(char* const argv[]) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return TextWriter();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The program ignores SIGPIPE for itself; the command gets the default, as any command
  // started from a shell does, so a pipeline of its own ends when its reader goes.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (failed != 0) {
    close(fds[1]);
    return TextWriter();
  }
  std::FILE* stream = fdopen(fds[1], "wb");
  if (stream == nullptr) {
    close(fds[1]);
    waitpid(child, nullptr, 0);
    return TextWriter();
  }
  return TextWriter(stream, child);
}

}  // namespace
}  // namespace console
