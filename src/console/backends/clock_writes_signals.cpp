// The host's clock, writes and leaving signals.
#include "console/backends/clock_writes_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace console::host {
namespace {

volatile std::sig_atomic_t caught_signal = 0;
// The self-pipe that wakes a wait for a signal: read end, write end.
int wake_pipe[2] = {-1, -1};

constexpr int leaving_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

extern "C" void on_leaving_signal(int signal) {
  caught_signal = signal;
  wake_for_signal();
}

}  // namespace

std::uint64_t clock_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Status write_all(int fd, std::string_view text, int stalled_ms) {
  // A socket is written without blocking, so a caller who stops reading cannot hold the
  // program in a write; its flags are left alone, since the BBS shares them.
  struct stat status {};
  const bool socket = fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
  while (!text.empty()) {
    const ssize_t written = socket
                                ? ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                : ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      if (caught_signal != 0) return Failure{"a leaving signal came"};
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Wait until it takes more (a descriptor may also be inherited non-blocking). A
      // leaving signal that came before a socket's wait would not cut that wait short.
      if (socket && caught_signal != 0) return Failure{"a leaving signal came"};
      pollfd out{fd, POLLOUT, 0};
      const int ready = ::poll(&out, 1, socket ? stalled_ms : -1);
      if (ready == 0) return Failure{"the reader took nothing for too long"};
      if (ready < 0 && caught_signal != 0) return Failure{"a leaving signal came"};
      continue;
    }
    if (written < 0) return Failure{std::strerror(errno)};
    if (written == 0) return Failure{"the descriptor took nothing"};
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

int signal_wake_fd() {
  return wake_pipe[0];
}

void wake_for_signal() {
  if (wake_pipe[1] < 0) return;
  const int saved = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], "", 1);
  errno = saved;
}

void clear_signal_wake() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void catch_leaving_signals() {
  // Both ends never block: a handler must not wait on a full pipe, a wait not on an
  // empty one.
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  for (int signal : leaving_signals) {
    // No SA_RESTART: a leaving signal must break a blocked write or wait, so the run
    // can act on it.
    struct sigaction action {};
    action.sa_handler = on_leaving_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

int leaving_signal() {
  return caught_signal;
}

void note_leaving_signal(int signal) {
  caught_signal = signal;
}

void hold_leaving_signals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : leaving_signals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
  // Only now: a signal that came before the mask took hold is forgotten too.
  caught_signal = 0;
  clear_signal_wake();
}

void end_by_signal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace console::host
