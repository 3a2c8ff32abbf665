// The search path at 1,000, 16,000 and 32,767 records: one FIND (the scan of bbs.dat,
// the name sort with its trace in debug.dat, the rows of the first page) and the tool's
// `kestriad-bbs search`, each against `LC_ALL=C sort -s` of the same names in the same
// run; and what one FIND asks of the system: the opens of bbs.dat and the read and write
// calls. The smoke run takes 1,000 and 4,095 records and checks only those counts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "features/search/bbs_record.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "ratios.h"
#include "support/open_count.h"

namespace {

constexpr const char* names_file = "names.txt";
constexpr const char* rows_file = "rows.txt";

// Records that every search with no preference lists: random names (mixed case, some
// bytes over 127, some over the sort key's 29 characters) and valid codes. The names go
// to names_file too, a line each, for sort(1).
void generate_records(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  static const char alphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ \x80\x8e\x99";
  std::FILE* out = std::fopen(search::record_file, "wb");
  std::FILE* names = std::fopen(names_file, "wb");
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
    std::fprintf(names, "%s\n", name.c_str());
  }
  std::fclose(out);
  std::fclose(names);
}

// What FIND does before the user sees the list: the search, then the first page's rows.
void find() {
  search::search_options = search::any_board;
  search::run_match();
  for (int k = 1; k <= std::min(19, search::result_count); ++k) {
    search::read_result(k - 1);
    benchmark::DoNotOptimize(search::list_row(search::record_buffer, k, search::RowEnd::screen));
  }
}

void run_or_fail(benchmark::State& state, const std::string& command) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_Find(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  for (auto _ : state) find();
  if (search::result_count < state.range(0) / 2) state.SkipWithError("too few matches");
}

void BM_SortS(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  for (auto _ : state)
    run_or_fail(state, std::string("LC_ALL=C sort -s ") + names_file + " >sorted.txt");
}

void BM_ToolSearch(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    run_or_fail(state, std::string(KESTRIAD_BBS_PATH) + " search " + search::record_file + " >" +
                           rows_file);
  }
}

// Writing the bytes the tool's search prints, for what its output alone costs.
void BM_WriteRows(benchmark::State& state) {
  generate_records(static_cast<int>(state.range(0)));
  run_or_fail(state,
              std::string(KESTRIAD_BBS_PATH) + " search " + search::record_file + " >" + rows_file);
  std::ifstream in(rows_file, std::ios::binary);
  const std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    std::FILE* out = std::fopen("written.txt", "wb");
    std::fwrite(rows.data(), 1, rows.size(), out);
    std::fclose(out);
  }
}

// The read and write calls this process has made so far.
long read_write_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0, total = 0;
  while (io >> key >> value) {
    if (key == "syscr:" || key == "syscw:") total += value;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Mode mode = bench::start(argc, argv);
  bench::ScratchFolder folder;
  search::fill_software_names();
  const std::vector<long> sizes =
      mode.smoke ? std::vector<long>{1000, 4095} : std::vector<long>{1000, 16000, 32767};
  for (long size : sizes) {
    using Body = void (*)(benchmark::State&);
    for (const auto& [name, function] :
         {std::pair<const char*, Body>{"find", BM_Find},
          std::pair<const char*, Body>{"sort_s", BM_SortS},
          std::pair<const char*, Body>{"tool_search", BM_ToolSearch},
          std::pair<const char*, Body>{"write_rows", BM_WriteRows}}) {
      benchmark::RegisterBenchmark(name, function)
          ->Arg(size)
          ->Repetitions(mode.repetitions())
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  std::map<std::string, double> t = bench::run_all();

  bench::Checks checks;
  for (long size : sizes) {
    const std::string n = std::to_string(size);
    const double sort_s = t["sort_s/" + n];
    checks.ratio("FIND to the first page at " + n + " records", t["find/" + n] / sort_s,
                 "x LC_ALL=C sort -s of the names (goal 3)");
    checks.ratio("kestriad-bbs search at " + n + " records",
                 (t["tool_search/" + n] - t["write_rows/" + n]) / sort_s,
                 "x sort -s, less the time to write its rows (goal 3)");
  }

  // What one FIND of the largest file asks of the system; counts, so checked even here.
  const long largest = sizes.back();
  generate_records(static_cast<int>(largest));
  testing_support::OpenCount watch(search::record_file);
  const long calls_before = read_write_calls();
  find();
  const long calls = read_write_calls() - calls_before;
  const int opens = watch.opens();
  checks.at_most("opens of bbs.dat in one FIND of " + std::to_string(largest) + " records", opens,
                 1, true);
  checks.ratio("read and write calls in that FIND", static_cast<double>(calls),
               "(the trace's writes included)");
  checks.at_least("matches of that FIND", search::result_count, static_cast<double>(largest) / 2,
                  true);
  return checks.status();
}
