// A library a test preloads into a tool (LD_PRELOAD) to stop it at a point the test
// chooses: just after the first call of one kind whose name matches, the call's effect
// in place and nothing after it run yet. There the calling thread tells the test that
// it is parked and waits until the test sends a byte (or goes away); then the tool
// carries on as if nothing had happened. The test thus acts at that moment (sends a
// signal) without watching files or waiting a while.
//
//   KESTRIAD_PARK_CALL  open, rename or renameat2
//   KESTRIAD_PARK_NAME  the start of a part (between slashes) of the name the call is
//                       given (for a rename, the new name)
//   KESTRIAD_PARK_FD    the test's socket, inherited by the tool: told and waited on
//   KESTRIAD_PARK_FIFO  or, for a test in the shell, a folder of two FIFOs: a byte is
//                       written to "parked", and one waited for from "released"
//
// Unset, the library only passes every call on.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> parked_once{false};

bool is_park_point(const char* call, const char* path) {
  const char* chosen = std::getenv("KESTRIAD_PARK_CALL");
  const char* name = std::getenv("KESTRIAD_PARK_NAME");
  if (chosen == nullptr || name == nullptr || path == nullptr) return false;
  if (std::strcmp(chosen, call) != 0) return false;
  const std::size_t length = std::strlen(name);
  for (const char* part = path;; ++part) {
    if (std::strncmp(part, name, length) == 0) return true;
    part = std::strchr(part, '/');
    if (part == nullptr) return false;
  }
}

// Raw system calls: the tool's own calls may be what a test watches.
int open_raw(const char* folder, const char* name, int flags) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/%s", folder, name);
  long fd;
  while ((fd = syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  return static_cast<int>(fd);
}

void park_if_chosen(const char* call, const char* path) {
  if (!is_park_point(call, path) || parked_once.exchange(true)) return;
  const char* fd_text = std::getenv("KESTRIAD_PARK_FD");
  const char* fifos = std::getenv("KESTRIAD_PARK_FIFO");
  if (fd_text == nullptr && fifos == nullptr) return;
  const int saved = errno;
  const int tell = fd_text != nullptr ? std::atoi(fd_text) : open_raw(fifos, "parked", O_WRONLY);
  const char parked = 'p';
  while (syscall(SYS_write, tell, &parked, 1) < 0 && errno == EINTR) {
  }
  // The test's reader of the FIFO ends once it is closed, and only then opens the other.
  if (fd_text == nullptr) syscall(SYS_close, tell);
  const int wait = fd_text != nullptr ? tell : open_raw(fifos, "released", O_RDONLY);
  // A signal the test sends meanwhile runs the tool's handler and breaks the read;
  // the thread stays parked until the test's byte comes.
  char released = 0;
  while (syscall(SYS_read, wait, &released, 1) < 0 && errno == EINTR) {
  }
  if (fd_text == nullptr) syscall(SYS_close, wait);
  errno = saved;
}

template <class Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0) park_if_chosen("open", path);
  return fd;
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  const int done = real(from, to);
  if (done == 0) park_if_chosen("rename", to);
  return done;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  const int done = real(from_dir, from, to_dir, to, flags);
  if (done == 0) park_if_chosen("renameat2", to);
  return done;
}

}  // extern "C"
