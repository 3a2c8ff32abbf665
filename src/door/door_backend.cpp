// The door backend over the caller's connection.
#include "door/door_backend.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/backends/clock_writes_signals.h"
#include "console/files/file_system.h"
#include "console/render/profiles.h"
#include "console/screen/screen_text.h"

namespace door {
namespace {

// How often a busy line is looked at again while a frame waits for it: a few bytes'
// time even at 2400 baud.
constexpr int busy_line_look_ms = 25;

// The ioctl that tells how many bytes written to fd have not reached the other side
// yet: a socket's and a terminal's unsent bytes (SIOCOUTQ and TIOCOUTQ are one), what
// a pipe's reader has not taken; 0 when fd tells nothing of the kind.
unsigned long queue_request_for(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return 0;
  if (S_ISFIFO(status.st_mode)) return FIONREAD;
  if (S_ISSOCK(status.st_mode)) return SIOCOUTQ;
  return isatty(fd) ? TIOCOUTQ : 0;
}

}  // namespace

DoorConnection standard_connection(bool browser) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  const bool telnet =
      !browser && ::getsockname(STDIN_FILENO, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
      (address.ss_family == AF_INET || address.ss_family == AF_INET6);
  return {STDIN_FILENO, STDOUT_FILENO, telnet, telnet, browser};
}

DoorBackend::DoorBackend(DoorConnection connection, DoorLimits limits)
    : console::PolledBackend(
          console::escape_delay_from(console::setting("ESCDELAY"), door_escape_delay_ms)),
      connection_(connection),
      limits_(limits),
      renderer_(connection.browser ? console::render::browser_profile()
                                   : console::render::ansi_bbs_profile()),
      input_(connection.telnet),
      queue_request_(queue_request_for(connection.output)),
      started_ms_(console::host::clock_ms()),
      last_key_ms_(started_ms_),
      line_free_ms_(started_ms_) {
  console::host::catch_leaving_signals();
  if (connection_.ask_character_mode &&
      !console::host::write_all(connection_.output, character_mode_request)) {
    leave_for_signal(SIGHUP);
  }
  // A terminal line (a serial port, the pseudo-terminal of a BBS) must hand over each
  // byte as it comes and echo nothing: the door draws every character itself.
  if (isatty(connection_.input) && tcgetattr(connection_.input, &saved_modes_) == 0) {
    modes_saved_ = true;
    termios raw = saved_modes_;
    cfmakeraw(&raw);
    tcsetattr(connection_.input, TCSANOW, &raw);
  }
}

DoorBackend::~DoorBackend() {
  restore_modes();
}

void DoorBackend::restore_modes() {
  if (!modes_saved_) return;
  modes_saved_ = false;
  tcsetattr(connection_.input, TCSADRAIN, &saved_modes_);
}

// The BBS goes on with the caller over the same connection once the door has ended, so
// the door neither shuts the socket down nor reads what the caller types next. It only
// waits, for a moment at most, until the caller's side has taken every byte it sent: a
// socket closed with the caller's bytes unread is reset, and a reset throws away what
// was still on its way, the last screen and notice with it.
void DoorBackend::finish_sending() {
  restore_modes();
  struct stat status {};
  if (gone_ || fstat(connection_.output, &status) != 0 || !S_ISSOCK(status.st_mode)) return;
  constexpr std::uint64_t longest_wait_ms = 1000;
  const std::uint64_t deadline = console::host::clock_ms() + longest_wait_ms;
  while (output_queued()) {
    if (console::host::clock_ms() >= deadline) return;
    ::poll(nullptr, 0, 10);
  }
}

bool DoorBackend::output_queued() const {
  int unsent = 0;
  return queue_request_ != 0 && ioctl(connection_.output, queue_request_, &unsent) == 0 &&
         unsent > 0;
}

// Whether the caller has yet to take bytes sent earlier; a look that finds the line free
// is remembered, since a line never free for the idle limit means a caller who is gone.
bool DoorBackend::line_busy() {
  if (output_queued()) return true;
  line_free_ms_ = console::host::clock_ms();
  return false;
}

bool DoorBackend::line_stalled(std::uint64_t now) const {
  return limits_.idle_ms && now - line_free_ms_ >= *limits_.idle_ms;
}

void DoorBackend::send(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  // A caller who takes nothing for as long as the idle limit is as gone as one idle.
  const int stalled_ms =
      limits_.idle_ms ? static_cast<int>(std::min<std::uint64_t>(*limits_.idle_ms, INT_MAX)) : -1;
  const console::Status sent =
      connection_.telnet
          ? console::host::write_all(connection_.output, telnet_escaped(bytes), stalled_ms)
          : console::host::write_all(connection_.output, bytes, stalled_ms);
  if (sent) return;
  gone_ = true;
  const int signal = console::host::leaving_signal();
  leave_for_signal(signal != 0 ? signal : SIGHUP);
}

// A frame sent while the line still carries the last one would only wait behind it, and
// the frames of an animation would pile up there ahead of the answer to the caller's
// next key. So only the latest screen waits, to go when the line is free; the renderer
// then sends what changed since the frame the caller last got.
void DoorBackend::present(const console::Screen& screen) {
  check_limits();
  pending_ = &screen;
  if (!line_busy()) send_pending_frame();
}

void DoorBackend::send_pending_frame() {
  const console::Screen& screen = *pending_;
  pending_ = nullptr;
  send(renderer_.frame(screen));
}

void DoorBackend::heed_signals() {
  if (const int signal = console::host::leaving_signal()) leave_for_signal(signal);
}

void DoorBackend::check_limits() {
  heed_signals();
  const std::uint64_t now = console::host::clock_ms();
  if (limits_.time_ms && now - started_ms_ >= *limits_.time_ms) {
    refuse("Your time on the BBS is up, so Kestriad closes now. Back to the BBS...", 0);
  }
  if (limits_.idle_ms && now - last_key_ms_ >= *limits_.idle_ms) {
    // A tab in a browser has no BBS to go back to.
    refuse(connection_.browser
               ? "No key for a long while, so Kestriad closes now."
               : "No key for a long while, so Kestriad closes now. Back to the BBS...",
           0);
  }
  // A frame held back is output the caller has not taken, as a write that waits is: the
  // same stall ends the run the same way, with no one left to tell.
  if (pending_ != nullptr && line_stalled(now)) {
    gone_ = true;
    leave_for_signal(SIGHUP);
  }
}

// A wait ends in time for what the door does of itself: to look at a busy line again
// for the frame that waits, and to end the run at the caller's limits.
int DoorBackend::wait_ms(int timeout_ms) const {
  int wait = poll_timeout(timeout_ms);  // -1: until something comes
  const auto cut_to = [&wait](std::uint64_t ms) {
    if (wait < 0 || ms < static_cast<std::uint64_t>(wait)) wait = static_cast<int>(ms);
  };
  if (pending_ != nullptr) cut_to(busy_line_look_ms);
  const std::uint64_t now = console::host::clock_ms();
  const auto until_limit = [&](std::uint64_t from, const std::optional<std::uint64_t>& limit) {
    if (limit) cut_to(from + *limit > now ? from + *limit - now : 0);
  };
  until_limit(last_key_ms_, limits_.idle_ms);
  until_limit(started_ms_, limits_.time_ms);
  return wait;
}

int DoorBackend::longest_block_ms() const {
  // Every caught signal wakes the poll through its descriptor, and wait_ms ends a wait
  // at the door's own deadlines, so a wait need not be cut.
  return console::host::signal_wake_fd() >= 0 ? -1 : wait_slice_ms;
}

void DoorBackend::pump(int timeout_ms) {
  check_limits();
  pollfd waits[2] = {{connection_.input, POLLIN, 0}, {console::host::signal_wake_fd(), POLLIN, 0}};
  const int ready = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, wait_ms(timeout_ms));
  if (ready > 0 && waits[1].revents != 0) console::host::clear_signal_wake();
  if (ready > 0 && waits[0].revents != 0) {
    // More than the largest message a browser tab sends, so that one is read whole.
    char bytes[8192];
    const ssize_t count = ::read(connection_.input, bytes, sizeof bytes);
    if (count > 0) {
      const std::string keys = input_.take({bytes, static_cast<std::size_t>(count)});
      if (!keys.empty()) {
        const std::uint64_t now = console::host::clock_ms();
        // Keys from a caller who takes nothing of what the door sends keep no one there.
        if (!line_busy() || !line_stalled(now)) last_key_ms_ = now;
        if (connection_.browser) {
          decoder_.feed_whole_keys(keys, now);
        } else {
          decoder_.feed(keys, now);
        }
      }
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      // End of file or a reset: the caller has hung up.
      gone_ = true;
      leave_for_signal(SIGHUP);
    }
  } else if (ready == 0) {
    decoder_.expire(console::host::clock_ms());
  }
  if (pending_ != nullptr && !line_busy()) send_pending_frame();
  check_limits();
}

void DoorBackend::bell() {
  send("\a");
}

std::time_t DoorBackend::now() {
  return std::time(nullptr);
}

void DoorBackend::leave(int status, const console::Screen& screen) {
  // The sysop's log gets the last screen of a run that failed; a log that takes nothing
  // cannot be told of it.
  if (status != 0) {
    static_cast<void>(console::host::write_all(
        STDERR_FILENO, console::screen_as_text(screen, console::GlyphSet::ascii, {})));
  }
  send(renderer_.closing());
  finish_sending();
  std::exit(status);
}

void DoorBackend::refuse(std::string_view line, int status) {
  send(renderer_.closing());
  send(std::string(line) + "\r\n");
  finish_sending();
  std::exit(status);
}

void DoorBackend::leave_for_signal(int signal) {
  // A hang-up leaves no one to clear the screen for.
  if (signal == SIGHUP) gone_ = true;
  console::remove_unfinished_files();
  send(renderer_.closing());
  finish_sending();
  console::host::end_by_signal(signal);
}

}  // namespace door
