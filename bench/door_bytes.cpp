// What each profile of the frame renderer sends for one key: the bytes of the frame
// after a pull-down move and after a page change in the article viewer, a changed
// cell's share of them beside a full repaint's bytes for each cell of the same screen,
// the reference measured in the same run: the local terminal at each colour depth, the
// door (ANSI-BBS) and the browser. The screens come from the real program on the
// headless backend. And
// on a slow line: the built program as a door for a caller who takes 240 bytes a
// second (2,400 baud) and leaves the intro running for a while before Space, the time
// from Space until the menu shows, beside the time that line takes for a full repaint
// of the menu.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "console/render/frame_renderer.h"
#include "console/render/profiles.h"
#include "features/articles/sections.h"
#include "program/menu_loop.h"
#include "program/reset.h"
#include "services/stars.h"

namespace {

namespace keys = console::keys;

// Keeps the screen as each key is taken.
struct Recorder : console::HeadlessBackend {
  std::vector<console::Screen> at_key;
  std::uint16_t take_key() override {
    at_key.push_back(console::screen());
    return HeadlessBackend::take_key();
  }
};

// A new folder holding the sample's data files; the caller removes it.
std::filesystem::path sample_copy(const std::string& stem) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / (stem + std::to_string(getpid()));
  fs::create_directories(work);
  for (const char* name : {"KESTRIAD.DAT", "bbs.dat"}) {
    fs::copy_file(fs::path(KESTRIAD_SAMPLE_DIR) / name, work / name,
                  fs::copy_options::overwrite_existing);
  }
  return work;
}

// The screens before and after the last of these keys, on the sample data.
std::pair<console::Screen, console::Screen> screens_around(
    std::initializer_list<std::uint16_t> script) {
  namespace fs = std::filesystem;
  const fs::path work = sample_copy("kestriad-bench-");
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  program::reset_program_state();
  Recorder recorder;
  console::install_backend(&recorder);
  services::make_star_table();
  if (articles::load_article_index().fatal()) std::abort();
  for (std::uint16_t key : script) recorder.press(key);
  try {
    program::menu_loop();
  } catch (const console::ScriptEnded&) {
  }
  recorder.at_key.push_back(console::screen());
  console::install_backend(nullptr);
  fs::current_path(previous);
  fs::remove_all(work);
  const auto& shots = recorder.at_key;
  return {shots[shots.size() - 2], shots.back()};
}

int changed_cells(const console::Screen& a, const console::Screen& b) {
  int changed = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i)
    changed += !console::looks_same(a.cells[i], b.cells[i]);
  return changed;
}

struct NamedProfile {
  const char* name;
  console::render::TerminalProfile profile;
};

std::vector<NamedProfile> every_profile() {
  using console::palette::ColourDepth;
  using console::render::GlyphEncoding;
  const auto terminal = [](ColourDepth depth) {
    return console::render::terminal_profile(depth, GlyphEncoding::utf8, "\x1b[?25l", "\x1b[?25h");
  };
  return {{"terminal_256", terminal(ColourDepth::xterm256)},
          {"terminal_16", terminal(ColourDepth::sixteen)},
          {"terminal_8", terminal(ColourDepth::eight)},
          {"terminal_mono", terminal(ColourDepth::none)},
          {"door", console::render::ansi_bbs_profile()},
          {"browser", console::render::browser_profile()}};
}

void bytes_for_key(benchmark::State& state, std::initializer_list<std::uint16_t> script) {
  const auto [before, after] = screens_around(script);
  const int changed = changed_cells(before, after);
  const std::vector<NamedProfile> profiles = every_profile();
  std::vector<std::size_t> bytes(profiles.size()), repaint(profiles.size());
  for (auto _ : state) {
    for (std::size_t p = 0; p < profiles.size(); ++p) {
      console::render::FrameRenderer whole(profiles[p].profile);
      repaint[p] = whole.frame(after).size();  // the reference: the whole screen at once
      console::render::FrameRenderer renderer(profiles[p].profile);
      renderer.frame(before);
      const std::string change = renderer.frame(after);
      bytes[p] = change.size();
      benchmark::DoNotOptimize(change.data());
    }
  }
  state.counters["changed_cells"] = changed;
  for (std::size_t p = 0; p < profiles.size(); ++p) {
    const std::string name = profiles[p].name;
    state.counters[name + "_bytes_per_changed_cell"] =
        static_cast<double>(bytes[p]) / static_cast<double>(changed);
    state.counters[name + "_repaint_bytes_per_cell"] =
        static_cast<double>(repaint[p]) /
        static_cast<double>(console::screen_columns * console::screen_rows);
  }
}

void PullDownMove(benchmark::State& state) {
  bytes_for_key(state, {keys::down});
}
void PageChange(benchmark::State& state) {
  bytes_for_key(state, {keys::enter, keys::page_down});
}

// One run of the door on a 2,400-baud line: seconds from Space until "Complete List"
// has reached the caller, and the bytes the caller took meanwhile.
std::pair<double, std::size_t> slow_line_answer(int intro_ms) {
  namespace fs = std::filesystem;
  const fs::path work = sample_copy("kestriad-slow-");
  int line[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) std::abort();
  const pid_t door = fork();
  if (door == 0) {
    dup2(line[1], STDIN_FILENO);
    dup2(line[1], STDOUT_FILENO);
    if (chdir(work.c_str()) != 0) _exit(127);
    setenv("XDG_STATE_HOME", work.c_str(), 1);
    setenv("KESTRIAD", "/Q", 1);
    execl(KESTRIAD_PATH, "kestriad", "--stdio", "--node=1", nullptr);
    _exit(127);
  }
  close(line[1]);
  // 24 bytes each tenth of a second, as a 2,400-baud modem takes them.
  std::string taken;
  const auto take_for = [&](std::uint64_t ms, const char* until) {
    for (std::uint64_t waited = 0; waited < ms; waited += 100) {
      char bytes[24];
      const ssize_t count = recv(line[0], bytes, sizeof bytes, MSG_DONTWAIT);
      if (count > 0) taken.append(bytes, static_cast<std::size_t>(count));
      if (until != nullptr && taken.find(until) != std::string::npos) return true;
      poll(nullptr, 0, 100);
    }
    return false;
  };
  take_for(static_cast<std::uint64_t>(intro_ms), nullptr);
  const std::size_t before = taken.size();
  if (send(line[0], " ", 1, MSG_NOSIGNAL) != 1) std::abort();
  const auto start = std::chrono::steady_clock::now();
  const bool shown = take_for(600'000, "Complete List");
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  kill(door, SIGKILL);
  waitpid(door, nullptr, 0);
  close(line[0]);
  fs::remove_all(work);
  return {shown ? waited.count() : -1, taken.size() - before};
}

void SlowLineKeyAnswer(benchmark::State& state) {
  constexpr double bytes_per_second = 240;
  const int intro_ms = static_cast<int>(state.range(0));
  double seconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) std::tie(seconds, bytes) = slow_line_answer(intro_ms);
  console::render::FrameRenderer renderer(console::render::ansi_bbs_profile());
  const double repaint_bytes =
      static_cast<double>(renderer.frame(screens_around({keys::down}).first).size());
  state.counters["space_to_menu_s"] = seconds;
  state.counters["bytes_taken_meanwhile"] = static_cast<double>(bytes);
  state.counters["menu_repaint_at_2400_s"] = repaint_bytes / bytes_per_second;
  state.counters["share_of_repaint_time"] = seconds / (repaint_bytes / bytes_per_second);
}

}  // namespace

BENCHMARK(PullDownMove);
BENCHMARK(PageChange);
// The intro left for 10 and for 30 seconds: the answer does not wait for longer.
BENCHMARK(SlowLineKeyAnswer)->Arg(10'000)->Arg(30'000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
