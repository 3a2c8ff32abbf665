// Starting a door process over an AF_UNIX socket pair.
#include "web/door_process.h"

#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "console/base/format.h"

extern char** environ;

namespace web {
namespace {

// The spawn's attributes and file actions, released however the start ends; error is
// why they could not be made (0 when they were).
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  bool attributes_made = false, actions_made = false;
  int error = 0;
  SpawnSetup() {
    error = posix_spawnattr_init(&attributes);
    attributes_made = error == 0;
    if (error == 0) error = posix_spawn_file_actions_init(&actions);
    actions_made = attributes_made && error == 0;
  }
  ~SpawnSetup() {
    if (actions_made) posix_spawn_file_actions_destroy(&actions);
    if (attributes_made) posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Takes the error number as an argument because the callers get it differently: socketpair sets
// errno, posix_spawn returns it.
console::Failure failure(const char* what, int error) {
  return console::Failure{console::format("%s: %s", what, std::strerror(error))};
}

}  // namespace

console::Expected<DoorProcess> start_door_process(const DoorCommand& command) {
  int keys[2], screen[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, keys) != 0) {
    return failure("cannot make the door's connection", errno);
  }
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, screen) != 0) {
    const int error = errno;
    ::close(keys[0]);
    ::close(keys[1]);
    return failure("cannot make the door's connection", error);
  }
  SpawnSetup setup;
  sigset_t signals;
  sigemptyset(&signals);
  // Each step says 0 when done, else its error; the first error ends the setting up.
  int& error = setup.error;
  if (error == 0) error = posix_spawnattr_setsigmask(&setup.attributes, &signals);
  sigfillset(&signals);
  if (error == 0) error = posix_spawnattr_setsigdefault(&setup.attributes, &signals);
  if (error == 0) error = posix_spawnattr_setpgroup(&setup.attributes, 0);
  if (error == 0) {
    error = posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  // The door's standard input and output are its connections; nothing else of the
  // server's (its listening socket, other tabs' connections) goes with it.
  if (error == 0) error = posix_spawn_file_actions_adddup2(&setup.actions, keys[1], STDIN_FILENO);
  if (error == 0) {
    error = posix_spawn_file_actions_adddup2(&setup.actions, screen[1], STDOUT_FILENO);
  }
  if (error == 0) {
    error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  }

  std::vector<std::string> arguments = {"kestriad"};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (error == 0) {
    error = posix_spawn(&pid, command.program.c_str(), &setup.actions, &setup.attributes,
                        argv.data(), environ);
  }
  ::close(keys[1]);
  ::close(screen[1]);
  if (error != 0) {
    ::close(keys[0]);
    ::close(screen[0]);
    return failure("cannot start the door", error);
  }
  return DoorProcess{pid, keys[0], screen[0]};
}

}  // namespace web
