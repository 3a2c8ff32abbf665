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

#include "console/backends/host.h"
#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/screen/glyphs.h"

namespace console {
namespace {

// Set by the handler of SIGWINCH and read by every wait.
volatile std::sig_atomic_t window_resized = 0;

// The backend that holds the terminal, for the ways out that bypass it (an exception
// that reaches std::terminate, a bare exit).
TerminalBackend* active_terminal = nullptr;

extern "C" void on_window_change(int) {
  window_resized = 1;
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

GlyphSet locale_glyph_set() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? GlyphSet::unicode : GlyphSet::ascii;
}

// Bold is the bright half of the colours on an eight-colour terminal; without colours the
// look alone carries what the colours told apart.
attr_t attributes_of(std::uint8_t attribute, palette::ColourDepth depth) {
  if (depth == palette::ColourDepth::none) {
    const palette::MonoLook look =
        palette::mono_look(foreground_of(attribute), background_of(attribute));
    return (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
  }
  return palette::foreground(foreground_of(attribute), depth).bold ? A_BOLD : A_NORMAL;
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
  host::catch_leaving_signals();
  // A resize must not cut a printout short, so the calls it breaks start again.
  struct sigaction action {};
  action.sa_handler = on_window_change;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  erase();
}

void TerminalBackend::init_colours() {
  if (!has_colors() || start_color() != OK) return;
  depth_ = palette::choose_depth(COLORS, std::getenv("KESTRIAD_COLOURS"));
  if (depth_ != palette::ColourDepth::eight && depth_ != palette::ColourDepth::none &&
      COLOR_PAIRS <= 128) {
    depth_ = palette::ColourDepth::eight;
  }
  if (depth_ == palette::ColourDepth::eight) {
    // Eight colours give exactly the 64 pairs such terminals have: pair 0 is black on
    // black, all the others are numbered from the colours.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  }
  for (int back = 0; back < 8; ++back) {
    for (int fore = 0; fore < 16; ++fore) {
      const short pair = pair_of(make_attribute(fore, back));
      if (pair > 0) {
        init_pair(pair, static_cast<short>(palette::foreground(fore, depth_).index),
                  static_cast<short>(palette::background(back, depth_).index));
      }
    }
  }
}

short TerminalBackend::pair_of(std::uint8_t attribute) const {
  const int fore = foreground_of(attribute);
  const int back = background_of(attribute);
  switch (depth_) {
    case palette::ColourDepth::none:
      return 0;
    case palette::ColourDepth::eight:
      return static_cast<short>(back * 8 + (fore & 0x07));
    default:
      return static_cast<short>(1 + back * 16 + fore);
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
  if (notice_shown_) {
    erase();
    notice_shown_ = false;
    shown_valid_ = false;
  }
  // Without colours a blank's foreground may decide reverse video, so there a cell is
  // compared whole. A blank keeps its own glyph here: a space and a no-break space copy
  // out of the terminal differently.
  const auto look_changed = [&](const Cell& shown, const Cell& cell) {
    if (depth_ == palette::ColourDepth::none) return shown != cell;
    return shown.glyph != cell.glyph || !looks_same(shown, cell);
  };
  bool changed = !shown_valid_;
  for (int row = 1; row <= screen_rows; ++row) {
    Cell* const shown_row = &shown_[static_cast<std::size_t>((row - 1) * screen_columns)];
    // Only the stretch of a row between the first and the last cell whose look changed
    // is sent: a blank that only changed its foreground looks the same, so a row of such
    // blanks (a menu cleared in another colour) sends nothing. Inside the stretch each
    // cell is handed over as it is, so a run of text keeps one colour.
    int first = 0, last = 0;
    for (int col = 1; col <= screen_columns; ++col) {
      if (!shown_valid_ || look_changed(shown_row[col - 1], screen.at(col, row))) {
        if (first == 0) first = col;
        last = col;
      }
    }
    for (int col = first; first != 0 && col <= last; ++col) {
      const Cell& cell = screen.at(col, row);
      Cell& shown = shown_row[col - 1];
      if (shown_valid_ && shown == cell) continue;
      shown = cell;
      changed = true;
      const wchar_t glyph[2] = {glyph_set_ == GlyphSet::unicode
                                    ? static_cast<wchar_t>(glyphs::unicode_of(cell.glyph))
                                    : static_cast<wchar_t>(glyphs::ascii_of(cell.glyph)),
                                L'\0'};
      cchar_t shape;
      setcchar(&shape, glyph, attributes_of(cell.attribute, depth_), pair_of(cell.attribute),
               nullptr);
      mvadd_wch(row - 1, col - 1, &shape);
    }
  }
  shown_valid_ = true;
  if (changed || screen.cursor_shape != shown_shape_ || screen.column != shown_column_ ||
      screen.row != shown_row_) {
    shown_shape_ = screen.cursor_shape;
    shown_column_ = screen.column;
    shown_row_ = screen.row;
    curs_set(shown_shape_ == CursorShape::normal ? 1 : 0);
    move(shown_row_ - 1, shown_column_ - 1);
    refresh();
  }
}

void TerminalBackend::draw_notice() {
  const std::string notice =
      format("Kestriad needs a terminal of 80 x 25; this one is %d x %d.", COLS, LINES);
  erase();
  attrset(COLOR_PAIR(pair_of(make_attribute(7, 0))));
  mvaddnstr(0, 0, notice.c_str(), std::min(COLS, static_cast<int>(notice.size())));
  attrset(A_NORMAL);
  curs_set(0);
  refresh();
  notice_shown_ = true;
}

void TerminalBackend::resize() {
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // Whatever the terminal kept of the old picture is unknown: draw it all again.
  clearok(curscr, TRUE);
  erase();
  shown_valid_ = false;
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

// One wait of at most timeout_ms: reads what the keyboard sent, or lets the decoder
// settle a pending ESC when its delay ran out.
void TerminalBackend::pump(int timeout_ms) {
  handle_events();
  pollfd terminal{tty_, POLLIN, 0};
  const int ready = ::poll(&terminal, 1, poll_timeout(timeout_ms));
  if (ready > 0) {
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
  if (tty_ >= 0) host::write_all(tty_, "\a");
}

std::time_t TerminalBackend::now() {
  return std::time(nullptr);
}

void TerminalBackend::release_terminal() {
  if (!started_) return;
  started_ = false;
  endwin();
  tcsetattr(tty_, TCSADRAIN, &saved_modes_);
}

void TerminalBackend::write_last_screen(const Screen& screen) {
  std::optional<palette::ColourDepth> colours;
  if (isatty(STDOUT_FILENO)) colours = tty_ >= 0 ? depth_ : palette::depth_from_terminfo();
  host::write_all(STDOUT_FILENO, screen_as_text(screen, glyph_set_, colours));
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
