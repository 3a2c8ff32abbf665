// The terminal backend over ncursesw, raw keyboard bytes and the process's signals.
#include "console/backends/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/backends/clock_writes_signals.h"
#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/render/profiles.h"

namespace console {
namespace {

// Set by the handler of SIGWINCH and read by every wait.
volatile std::sig_atomic_t window_resized = 0;

// The backend that holds the terminal, for the ways out that bypass it (an exception
// that reaches std::terminate, a bare exit).
TerminalBackend* active_terminal = nullptr;

extern "C" void on_window_change(int) {
  window_resized = 1;
  host::wake_for_signal();
}

void release_active_terminal() {
  if (active_terminal != nullptr) active_terminal->release_terminal();
}

[[noreturn]] void on_terminate() {
  release_active_terminal();
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kestriad: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "kestriad: unexpected failure\n");
    }
  }
  std::abort();
}

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

constexpr const char* unknown_terminal = "kestriad: this terminal type (TERM) is not known here\n";

// Why this terminal cannot show the screen, or nullptr when it can. Asked of terminfo
// alone, before anything is sent, so a terminal refused is left as it was: one that
// cannot place the cursor (TERM=dumb, a printing terminal) would run blind.
const char* refusal_of_terminal() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || tgetent(nullptr, type) != 1) return unknown_terminal;
  const bool places_cursor = tgetstr("cm", nullptr) != nullptr;
  return places_cursor ? nullptr : "kestriad: this terminal type (TERM) cannot place the cursor\n";
}

// The colours of the terminfo entry of TERM, without taking the terminal over.
palette::ColourDepth depth_from_terminfo() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || tgetent(nullptr, type) != 1) return palette::ColourDepth::none;
  return palette::choose_depth(tgetnum("Co"), std::getenv("KESTRIAD_COLOURS"),
                               std::getenv("NO_COLOR"));
}

GlyphSet locale_glyph_set() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? GlyphSet::unicode : GlyphSet::ascii;
}

}  // namespace

TerminalBackend::TerminalBackend()
    : PolledBackend(escape_delay_from(std::getenv("ESCDELAY"))),
      glyph_set_((std::setlocale(LC_ALL, ""), locale_glyph_set())) {
  std::signal(SIGPIPE, SIG_IGN);
  active_terminal = this;
  std::set_terminate(on_terminate);
  std::atexit(release_active_terminal);
}

TerminalBackend::~TerminalBackend() {
  release_terminal();
  active_terminal = nullptr;
}

void TerminalBackend::start() {
  // The controlling terminal, whatever standard input and output were redirected to.
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) fail("kestriad: needs a terminal (80 x 25) and none is attached\n");
  tcgetattr(tty_, &saved_modes_);
  tty_file_ = fdopen(tty_, "r+");
  use_tioctl(TRUE);
  if (const char* refusal = refusal_of_terminal()) fail(refusal);
  if (tty_file_ == nullptr || newterm(nullptr, tty_file_, tty_file_) == nullptr) {
    fail(unknown_terminal);
  }
  started_ = true;
  raw();  // Ctrl-C, Ctrl-Z and Ctrl-S are keys like any other
  noecho();
  nonl();
  typeahead(-1);  // the keyboard is ours to read; ncurses must not peek at it
  init_colours();
  // The screen is drawn by the frame writer from here on; the library only takes the
  // terminal over (this first refresh) and gives it back.
  const auto capability = [](const char* name) {
    const char* text = tgetstr(name, nullptr);
    return std::string(text != nullptr ? text : "");
  };
  hide_cursor_ = capability("vi");
  frame_.emplace(render::terminal_profile(
      depth_,
      glyph_set_ == GlyphSet::unicode ? render::GlyphEncoding::utf8 : render::GlyphEncoding::ascii,
      hide_cursor_, capability("ve")));
  refresh();
  host::catch_leaving_signals();
  // A resize must not cut a printout short, so the calls it breaks start again.
  struct sigaction action {};
  action.sa_handler = on_window_change;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

void TerminalBackend::init_colours() {
  if (!has_colors() || start_color() != OK) return;
  depth_ = palette::choose_depth(COLORS, std::getenv("KESTRIAD_COLOURS"), std::getenv("NO_COLOR"));
  if (depth_ != palette::ColourDepth::eight && depth_ != palette::ColourDepth::none &&
      COLOR_PAIRS <= 128) {
    depth_ = palette::ColourDepth::eight;
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (!started_) start();
  last_screen_ = &screen;
  handle_events();
  draw(screen);
}

void TerminalBackend::draw(const Screen& screen) {
  if (LINES < screen_rows || COLS < screen_columns) {
    if (!notice_shown_) draw_notice();
    return;
  }
  notice_shown_ = false;
  send(frame_->frame(screen));
}

void TerminalBackend::send(std::string_view bytes) {
  if (host::write_all(tty_, bytes)) return;
  // A signal that broke the write is the one the run ends by.
  if (host::leaving_signal() == 0) host::note_leaving_signal(SIGHUP);
}

void TerminalBackend::draw_notice() {
  const std::string notice =
      format("Kestriad needs a terminal of 80 x 25; this one is %d x %d.", COLS, LINES);
  send("\x1b[H\x1b[2J" + palette::sgr_for(make_attribute(7, 0), depth_) +
       notice.substr(0, static_cast<std::size_t>(std::max(COLS, 0))) + hide_cursor_);
  frame_->forget();
  notice_shown_ = true;
}

void TerminalBackend::resize() {
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // Whatever the terminal kept of the old picture is unknown: draw it all again.
  frame_->forget();
  notice_shown_ = false;
  if (last_screen_ != nullptr) draw(*last_screen_);
}

void TerminalBackend::heed_signals() {
  if (const int signal = host::leaving_signal()) leave_for_signal(signal);
}

void TerminalBackend::handle_events() {
  heed_signals();
  if (window_resized != 0) {
    window_resized = 0;
    resize();
  }
}

int TerminalBackend::longest_block_ms() const {
  // Every caught signal wakes the poll through its descriptor, so a wait need not be cut.
  return host::signal_wake_fd() >= 0 ? -1 : wait_slice_ms;
}

// One wait of at most timeout_ms: reads what the keyboard sent, or lets the decoder
// settle a pending ESC when its delay ran out. A signal ends it early.
void TerminalBackend::pump(int timeout_ms) {
  handle_events();
  pollfd waits[2] = {{tty_, POLLIN, 0}, {host::signal_wake_fd(), POLLIN, 0}};
  const int ready = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, poll_timeout(timeout_ms));
  if (ready > 0 && waits[1].revents != 0) host::clear_signal_wake();
  if (ready > 0 && waits[0].revents != 0) {
    char bytes[256];
    const ssize_t count = ::read(tty_, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), host::clock_ms());
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      host::note_leaving_signal(SIGHUP);  // the terminal is gone: as good as a hang-up
    }
  } else if (ready == 0) {
    decoder_.expire(host::clock_ms());
  }
  handle_events();
}

void TerminalBackend::bell() {
  if (tty_ >= 0) send("\a");
}

std::time_t TerminalBackend::now() {
  return std::time(nullptr);
}

void TerminalBackend::release_terminal() {
  if (!started_) return;
  started_ = false;
  // On the way out: a terminal that is gone takes nothing, and nothing is left to do.
  static_cast<void>(host::write_all(tty_, frame_->closing()));
  endwin();
  tcsetattr(tty_, TCSADRAIN, &saved_modes_);
}

void TerminalBackend::write_last_screen(const Screen& screen) {
  std::optional<palette::ColourDepth> colours;
  if (isatty(STDOUT_FILENO)) colours = tty_ >= 0 ? depth_ : depth_from_terminfo();
  // The last screen is a courtesy to a terminal still there; without one it goes nowhere.
  static_cast<void>(host::write_all(STDOUT_FILENO, screen_as_text(screen, glyph_set_, colours)));
}

void TerminalBackend::leave(int status, const Screen& screen) {
  release_terminal();
  write_last_screen(screen);
  std::exit(status);
}

void TerminalBackend::leave_for_signal(int signal) {
  release_terminal();
  remove_unfinished_files();
  if (last_screen_ != nullptr) write_last_screen(*last_screen_);
  // End as the signal itself would have ended the run, so a calling shell sees it.
  host::end_by_signal(signal);
}

}  // namespace console
