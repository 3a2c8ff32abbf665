// A test-only caller's terminal for the door tests: runs a command (telnet, or the door
// itself) on a pseudo-terminal of its own and shows what the command writes, read as
// code page 437, in UTF-8 on the terminal it runs in; keys pass through untouched. A
// BBS caller's terminal program does the same, so the door's bytes are judged as a
// caller would see them, by a decoder the tests control.
//
//   cp437_terminal COMMAND ARGS...
//
// Ends with the command's exit status once the command has ended and every byte it
// wrote has been shown.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/backends/clock_writes_signals.h"
#include "console/screen/glyphs.h"

namespace {

// ASCII, and with it every control and escape sequence, goes as it is; the upper half
// is the code page's glyphs.
std::string decoded(const char* bytes, ssize_t count) {
  std::string text;
  for (ssize_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else {
      console::glyphs::append_utf8(text, console::glyphs::unicode_of(byte));
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cp437_terminal COMMAND ARGS...\n");
    return 2;
  }
  winsize size{25, 80, 0, 0};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, terminal ? &saved : nullptr, &size);
  if (child < 0) {
    std::perror("cp437_terminal");
    return 1;
  }
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  // The command's own terminal does the line discipline; this one only carries bytes.
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  pollfd ends[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  char bytes[4096];
  for (;;) {
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ends[0].revents != 0) {
      // The command's end shows as EIO once its last byte has been read.
      const ssize_t count = read(master, bytes, sizeof bytes);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0 || !console::host::write_all(STDOUT_FILENO, decoded(bytes, count))) break;
    }
    if (ends[1].revents != 0) {
      const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        ends[1].fd = -1;  // no more keys; the command's output still shows
      } else if (!console::host::write_all(master, {bytes, static_cast<std::size_t>(count)})) {
        break;
      }
    }
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
