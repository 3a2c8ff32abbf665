// What every benchmark here shares: a smoke mode for the test run (small sizes, one
// repetition, only wide-margin checks), the median time of each benchmark's repetitions,
// and the lines that print a ratio against a reference measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

struct Mode {
  bool smoke = false;  // --smoke: a quick run that checks only what holds on any machine
  int repetitions() const { return smoke ? 1 : 5; }
};

// Takes --smoke out of the arguments and hands the rest to Google Benchmark.
Mode start(int& argc, char** argv);

// Runs the registered benchmarks; the median real time of each, in seconds, by name
// ("function/argument").
std::map<std::string, double> run_all();

// Prints "what: value (relation bound)" and whether the bound is kept. A check that is
// enforced fails the run (and the smoke test) when it is not kept.
class Checks {
 public:
  void ratio(const std::string& what, double value, const std::string& reference);
  void at_most(const std::string& what, double value, double bound, bool enforced);
  void at_least(const std::string& what, double value, double bound, bool enforced);
  int status() const { return failed_ ? 1 : 0; }

 private:
  void check(const std::string& what, bool kept, double value, const char* relation, double bound,
             bool enforced);
  bool failed_ = false;
};

// A scratch folder under the system's temporary one that the process works in, gone at
// the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace bench
