// What the door sends a caller for one key: the bytes of the frame after a pull-down
// move and after a page change in the article viewer, each beside the number of cells
// that changed, and the full repaint of the same screen as the reference, measured in
// the same run. The screens come from the real program on the headless backend.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "door/ansi_bbs.h"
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

// The screens before and after the last of these keys, on the sample data.
std::pair<console::Screen, console::Screen> screens_around(
    std::initializer_list<std::uint16_t> script) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("kestriad-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  for (const char* name : {"KESTRIAD.DAT", "bbs.dat"}) {
    fs::copy_file(fs::path(KESTRIAD_SAMPLE_DIR) / name, work / name,
                  fs::copy_options::overwrite_existing);
  }
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  program::reset_program_state();
  Recorder recorder;
  console::install_backend(&recorder);
  services::make_star_table();
  articles::load_article_index();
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
  for (std::size_t i = 0; i < a.cells.size(); ++i) changed += a.cells[i] != b.cells[i];
  return changed;
}

void bytes_for_key(benchmark::State& state, std::initializer_list<std::uint16_t> script) {
  const auto [before, after] = screens_around(script);
  std::size_t bytes = 0, repaint = 0;
  for (auto _ : state) {
    door::AnsiBbsRenderer renderer;
    repaint = renderer.frame(after).size();  // the reference: the whole screen at once
    door::AnsiBbsRenderer caller;
    caller.frame(before);
    const std::string change = caller.frame(after);
    bytes = change.size();
    benchmark::DoNotOptimize(change.data());
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = changed_cells(before, after);
  state.counters["full_repaint_bytes"] = static_cast<double>(repaint);
  state.counters["share_of_repaint"] = static_cast<double>(bytes) / static_cast<double>(repaint);
}

void PullDownMove(benchmark::State& state) {
  bytes_for_key(state, {keys::down});
}
void PageChange(benchmark::State& state) {
  bytes_for_key(state, {keys::enter, keys::page_down});
}

}  // namespace

BENCHMARK(PullDownMove);
BENCHMARK(PageChange);
BENCHMARK_MAIN();
