// Bytes sent to the terminal per key: the program itself, on the real terminal backend
// in a pseudo-terminal of 80 x 25, for Down in a pull-down, Left and Right
// between menus, and Page Down in the pager and in the BBS list; beside each, the number
// of cells whose look changed, which the program's backend counts as it presents. Also
// what the program costs while it waits at the menu: its share of a core, and how many
// times a second it wakes, beside less showing a file.
//
// The smoke run of the test suite checks a count only: at most 4 bytes a changed cell
// for each key between the menus.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/backends/terminal_backend.h"
#include "console/console.h"
#include "program/startup.h"
#include "ratios.h"

namespace {

// Counts, at each present, the cells whose look differs from the last present's, and
// sends the count to the benchmark through a pipe.
class CountingBackend : public console::TerminalBackend {
 public:
  explicit CountingBackend(int report) : report_(report) {}
  // One time of day for every run: the star backdrop is drawn from it, so each run
  // counts the bytes of the same picture.
  std::time_t now() override { return 826794300; }
  void present(const console::Screen& screen) override {
    std::int32_t changed = 0;
    for (std::size_t k = 0; k < screen.cells.size(); ++k) {
      if (!console::looks_same(shown_[k], screen.cells[k])) ++changed;
      shown_[k] = screen.cells[k];
    }
    if (changed > 0 && ::write(report_, &changed, sizeof changed) < 0) std::_Exit(3);
    TerminalBackend::present(screen);
  }

 private:
  int report_;
  std::array<console::Cell, console::screen_columns * console::screen_rows> shown_{};
};

struct Session {
  pid_t child = -1;
  int terminal = -1;  // the pseudo-terminal's master side
  int counts = -1;    // the read end of the child's counts
};
Session session;

struct Sent {
  std::size_t bytes = 0;
  long cells = 0;
  double seconds = 0;  // from the key to the last byte it caused
};

// Reads what the program writes until it has been quiet for quiet_ms.
Sent settle(int quiet_ms = 250) {
  Sent sent;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  char buffer[65536];
  for (;;) {
    pollfd ready{session.terminal, POLLIN, 0};
    if (::poll(&ready, 1, quiet_ms) <= 0) break;
    const ssize_t n = ::read(session.terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    sent.bytes += static_cast<std::size_t>(n);
    last = std::chrono::steady_clock::now();
  }
  for (std::int32_t count; ::read(session.counts, &count, sizeof count) == sizeof count;) {
    sent.cells += count;
  }
  sent.seconds = std::chrono::duration<double>(last - start).count();
  return sent;
}

Sent press(const std::string& key) {
  if (::write(session.terminal, key.data(), key.size()) < 0) std::perror("write");
  return settle();
}

// Reads what a program writes for ms, however busy it is (the intro animates).
void drain_from(int terminal, int ms) {
  char buffer[65536];
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (auto now = std::chrono::steady_clock::now(); now < until;
       now = std::chrono::steady_clock::now()) {
    pollfd ready{terminal, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (::poll(&ready, 1, static_cast<int>(left.count())) > 0 &&
        ::read(terminal, buffer, sizeof buffer) <= 0) {
      break;
    }
  }
}

// The program as a user starts it, so the menus stand over the star backdrop: the intro
// is ended by a key, and the menus' first screen is not counted.
void start_program() {
  const std::filesystem::path sample = KESTRIAD_SAMPLE_DIR;
  for (const char* name : {"KESTRIAD.DAT", "bbs.dat"})
    std::filesystem::copy_file(sample / name, name);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) std::exit(2);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  session.child = forkpty(&session.terminal, nullptr, nullptr, &size);
  if (session.child == 0) {
    ::close(pipe_ends[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("KESTRIAD", "/Q", 1);
    setenv("ESCDELAY", "25", 1);
    CountingBackend terminal(pipe_ends[1]);
    console::install_backend(&terminal);
    char name[] = "kestriad";
    char* args[] = {name, nullptr};
    program::program_main(1, args);
  }
  ::close(pipe_ends[1]);
  session.counts = pipe_ends[0];
  fcntl(session.counts, F_SETFL, O_NONBLOCK);
  drain_from(session.terminal, 300);
  press(" ");  // the intro ends with its pass
}

void stop_program() {
  kill(session.child, SIGTERM);
  settle(100);
  waitpid(session.child, nullptr, 0);
}

// What a process at rest costs over seconds: the share of a core it used, and how many
// times it woke (each wait that blocked and returned is a voluntary context switch).
struct Rest {
  double core_share = 0;
  double wake_ups_per_second = 0;
};

Rest rest_of(pid_t pid, double seconds) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto cpu_ticks = [&] {
    std::ifstream stat(proc + "/stat");
    std::string field;
    long ticks = 0;
    for (int k = 1; k <= 15 && stat >> field; ++k) {
      if (k == 14 || k == 15) ticks += std::stol(field);  // utime, stime
    }
    return ticks;
  };
  const auto switches = [&] {
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
    }
    return 0L;
  };
  const long ticks_before = cpu_ticks(), switches_before = switches();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return {static_cast<double>(cpu_ticks() - ticks_before) /
              static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
          static_cast<double>(switches() - switches_before) / seconds};
}

// less showing a file, in a pseudo-terminal of its own: a program at rest for reference.
Rest rest_of_less(double seconds) {
  int terminal = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execlp("less", "less", "KESTRIAD.DAT", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  drain_from(terminal, 300);
  const Rest rest = rest_of(child, seconds);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  ::close(terminal);
  return rest;
}

struct Totals {
  std::size_t bytes = 0;
  long cells = 0;
  long keys = 0;
};
std::map<std::string, Totals> totals;

void report(benchmark::State& state, const Totals& t) {
  state.counters["bytes/key"] = static_cast<double>(t.bytes) / static_cast<double>(t.keys);
  state.counters["changed_cells/key"] = static_cast<double>(t.cells) / static_cast<double>(t.keys);
}

void measure(benchmark::State& state, const std::string& what, const std::string& key) {
  for (auto _ : state) {
    const Sent sent = press(key);
    Totals& t = totals[what];
    t.bytes += sent.bytes;
    t.cells += sent.cells;
    ++t.keys;
    state.SetIterationTime(sent.seconds);
  }
  report(state, totals[what]);
}

const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
const std::string enter = "\r", escape = "\x1b", page_down = "\x1b[6~";
// The pager leaves the key reader's colours behind: each menu is cleared in them.
const std::string after_pager = ", after the pager";

// The program opens on the main menu's pull-down, its first item lit.
void BM_PulldownDown(benchmark::State& state) {
  measure(state, "Down in a pull-down", down);
}

const char* const menu_names[] = {"Kestriad", "Advertisements", "Internet", "Exit"};

// Round the ring to the right and back to the left: each key from each menu once a
// turn, each menu opening on its first item over the backdrop.
void BM_MenuRing(benchmark::State& state, const std::string& after) {
  for (auto _ : state) {
    double seconds = 0;
    int menu = 0;
    struct Turn {
      const std::string& key;
      const char* name;
      int step;
    };
    for (const Turn& turn : {Turn{right, "Right", 1}, Turn{left, "Left", 3}}) {
      for (int k = 0; k < 4; ++k) {
        const Sent sent = press(turn.key);
        Totals& t = totals[std::string(turn.name) + " from " + menu_names[menu] + after];
        t.bytes += sent.bytes;
        t.cells += sent.cells;
        ++t.keys;
        seconds += sent.seconds;
        menu = (menu + turn.step) % 4;
      }
    }
    state.SetIterationTime(seconds / 8);
  }
}

void BM_PagerPageDown(benchmark::State& state) {
  press(enter);  // "Complete List", paged
  measure(state, "Page Down in the pager", page_down);
  press(escape);
}

void BM_ListPageDown(benchmark::State& state) {
  // "BBS Finder" is the last item, FIND the one before QUIT at the end of the screen.
  for (const std::string& key : {up, enter, up, up, enter}) press(key);
  measure(state, "Page Down in the BBS list", page_down);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Mode mode = bench::start(argc, argv);
  bench::ScratchFolder folder;
  start_program();
  // A share of a core and a rate of wake-ups are times: the smoke run takes neither.
  const double rest_seconds = 5;
  const Rest idle = mode.smoke ? Rest{} : rest_of(session.child, rest_seconds);
  const Rest less = mode.smoke ? Rest{} : rest_of_less(rest_seconds);

  const int keys = mode.smoke ? 2 : 4;
  benchmark::RegisterBenchmark("pulldown_down", BM_PulldownDown)->Iterations(keys)->UseManualTime();
  benchmark::RegisterBenchmark("menu_ring", BM_MenuRing, "")->Iterations(keys)->UseManualTime();
  benchmark::RegisterBenchmark("pager_page_down", BM_PagerPageDown)->Iterations(2)->UseManualTime();
  benchmark::RegisterBenchmark("menu_ring_after_pager", BM_MenuRing, after_pager)
      ->Iterations(1)
      ->UseManualTime();
  benchmark::RegisterBenchmark("list_page_down", BM_ListPageDown)->Iterations(2)->UseManualTime();
  bench::run_all();
  stop_program();

  bench::Checks checks;
  for (const auto& [what, t] : totals) {
    char line[160];
    std::snprintf(line, sizeof line, "bytes a key %.0f, cells changed a key %.0f",
                  static_cast<double>(t.bytes) / static_cast<double>(t.keys),
                  static_cast<double>(t.cells) / static_cast<double>(t.keys));
    const double per_cell =
        static_cast<double>(t.bytes) / static_cast<double>(std::max(t.cells, 1L));
    if (what.starts_with("Right from") || what.starts_with("Left from")) {
      checks.at_most(what + ", bytes per changed cell", per_cell, 4, true);
    } else {
      checks.ratio(what + ", bytes per changed cell", per_cell, "");
    }
    std::printf("  %s\n", line);
  }
  if (!mode.smoke) {
    checks.at_most("idle at the menu, share of a core (%)", idle.core_share * 100, 1, false);
    char reference[64];
    std::snprintf(reference, sizeof reference, "(less on the same terminal: %.1f)",
                  less.wake_ups_per_second);
    checks.ratio("idle at the menu, wake-ups a second", idle.wake_ups_per_second, reference);
  }
  return checks.status();
}
