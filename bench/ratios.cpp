// Smoke mode, medians of repetitions and the printed ratios.
#include "ratios.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bench {
namespace {

// Keeps every repetition's time per iteration beside the usual console report.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With several repetitions the library also reports aggregate rows, which would distort the
      // median. Zero iterations would divide by zero below.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      std::string name = run.run_name.function_name;
      // Arguments join the key, so "find" run with 1000 is stored as "find/1000", and all its
      // repetitions share that one list.
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // The accumulated time is in seconds whatever unit a benchmark displays; with manual timing
      // it is the time the benchmark set.
      times[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    }
  }
  std::map<std::string, std::vector<double>> times;
};

void print_line(const std::string& what, double value, const std::string& rest) {
  std::printf("%-58s %10.3f  %s\n", what.c_str(), value, rest.c_str());
}

}  // namespace

Mode start(int& argc, char** argv) {
  Mode mode;
  // Compacts argv in place from index 1, keeping the program name. kept never passes i, so no
  // unread argument is overwritten.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      mode.smoke = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  return mode;
}

std::map<std::string, double> run_all() {
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double> medians;
  for (auto& [name, list] : reporter.times) {
    std::sort(list.begin(), list.end());
    const std::size_t n = list.size();
    // Five repetitions take index 2 of the sorted list; four would average indices 1 and 2. A list
    // exists only once a time was pushed, so n is at least 1.
    medians[name] = n % 2 == 1 ? list[n / 2] : (list[n / 2 - 1] + list[n / 2]) / 2;
  }
  std::printf("\n");
  return medians;
}

void Checks::ratio(const std::string& what, double value, const std::string& reference) {
  print_line(what, value, reference);
}

// A value equal to the bound is met; a NaN, as from 0/0, compares false and counts as missed.
void Checks::at_most(const std::string& what, double value, double bound, bool enforced) {
  check(what, value <= bound, value, "at most", bound, enforced);
}

void Checks::at_least(const std::string& what, double value, double bound, bool enforced) {
  check(what, value >= bound, value, "at least", bound, enforced);
}

void Checks::check(const std::string& what, bool kept, double value, const char* relation,
                   double bound, bool enforced) {
  char rest[96];
  std::snprintf(rest, sizeof rest, "(%s %.2f: %s)", relation, bound,
                kept       ? "met"
                : enforced ? "MISSED"
                           : "missed, not checked here");
  print_line(what, value, rest);
  // Once set it stays set, so a later check that is met cannot hide an earlier miss from status().
  if (!kept && enforced) failed_ = true;
}

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path().string()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestriad-bench-XXXXXX").string();
  // mkdtemp overwrites the six X's in the string's own buffer, so pattern then holds the real
  // folder name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("kestriad bench: mkdtemp");
    std::exit(2);
  }
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Steps out first, so the process isn't left working in a deleted folder.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // The error_code overload reports a failed removal there instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
