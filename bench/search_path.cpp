// The search path (the scan of bbs.dat, the name sort and its trace in debug.dat) at
// 1,000, 16,000 and 32,767 records, against std::stable_sort of the same names in the
// same run, and its growth from 16,000 to 32,767 records: about 2 for a linear path,
// 4 for a quadratic one. The smoke run takes 1,000, 2,000 and 4,095 records (the same
// doubling).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "features/search/bbs_record.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "ratios.h"

namespace {

std::vector<std::string> names;

// Records that every search with no preference lists: random names (mixed case, some
// bytes over 127, some over the sort key's 29 characters) and valid codes.
void generate_records(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  static const char alphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ \x80\x8e\x99";
  names.clear();
  std::FILE* out = std::fopen(search::record_file, "wb");
  for (int n = 0; n < count; ++n) {
    search::BbsRecord record{};
    std::string name = "The ";
    const std::size_t length = 4 + random() % 40;
    while (name.size() < length) name += alphabet[random() % (sizeof alphabet - 1)];
    name.copy(record.name, sizeof record.name - 1);
    record.software = static_cast<std::int8_t>(random() % search::software_count);
    record.max_baud = static_cast<std::int8_t>(1 + random() % 6);
    std::strcpy(record.phone, "555-0100");
    std::fwrite(&record, sizeof record, 1, out);
    names.push_back(name);
  }
  std::fclose(out);
}

void no_preferences() {
  search::reset_search_options();
  search::SearchOptions& o = search::search_options;
  o.adult = o.inet_email = o.full_inet = o.rip = o.doom_games = search::no_preference;
  o.pay = search::pay_no_preference;
}

void BM_SearchPath(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  no_preferences();
  for (auto _ : state) {
    search::run_match();
    benchmark::DoNotOptimize(search::result_count);
  }
  if (search::result_count < state.range(0) / 2) state.SkipWithError("too few matches");
}

void BM_StableSort(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> copy = names;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Mode mode = bench::start(argc, argv);
  bench::ScratchFolder folder;
  search::fill_software_names();
  const std::vector<long> sizes =
      mode.smoke ? std::vector<long>{1000, 2000, 4095} : std::vector<long>{1000, 16000, 32767};
  // Three repetitions even in the smoke run: the growth is a ratio of two medians.
  const int reps = std::max(3, mode.repetitions());
  for (long size : sizes) {
    benchmark::RegisterBenchmark("search_path", BM_SearchPath)
        ->Arg(size)
        ->Repetitions(reps)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("stable_sort", BM_StableSort)
        ->Arg(size)
        ->Repetitions(reps)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  std::map<std::string, double> t = bench::run_all();

  bench::Checks checks;
  for (long size : {sizes[0], sizes[2]}) {
    const std::string n = std::to_string(size);
    checks.ratio("search path at " + n + " records", t["search_path/" + n] / t["stable_sort/" + n],
                 "x std::stable_sort of the same names");
  }
  const std::string middle = std::to_string(sizes[1]), top = std::to_string(sizes[2]);
  const double growth = t["search_path/" + top] / t["search_path/" + middle];
  // The test run checks a wide margin only: it must pass on a slow, busy machine. The
  // full run reports the target.
  checks.at_most("growth " + middle + " -> " + top + " records", growth, mode.smoke ? 3.0 : 2.5,
                 mode.smoke);
  return checks.status();
}
