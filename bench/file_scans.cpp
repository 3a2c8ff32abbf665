// The scans and rewrites of the article data file against references measured on the
// same file in the same run, everything pinned to one core: the start-up check (a whole
// process) and kestriad-dat verify, list and extract against cat, kestriad-dat pack of
// the file's sources and unpack of the file against cp of the file (with the tool's peak
// resident sizes), and, in process, the checksum and an extraction of the last section
// against a plain block-read loop. Each is printed as a time ratio (the work's time over
// its reference's: lower is faster). The file is generated here, at 256 MB (4 MB for the
// smoke run), and removed at the end. Times are printed, never enforced: a busy machine
// would fail them.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "ratios.h"

extern char** environ;

namespace {

constexpr const char* data_file = "KESTRIAD.DAT";
constexpr const char* last_key = "ZZLAST";

// Sections like the program's own (paged, typed, the index) and fillers, 90 in all, of
// CR LF lines of 20 to 76 code page 437 characters; now and then an e-mail address, so
// that the "@" of the markers is not the only one.
void generate_data_file(std::size_t bytes) {
  std::FILE* out = std::fopen(data_file, "wb");
  if (out == nullptr) {
    std::perror("kestriad bench: KESTRIAD.DAT");
    std::exit(2);
  }
  // Line 1 is written last, over a placeholder of the same width: leading blanks are
  // allowed before its number.
  const std::string placeholder(12, ' ');
  std::fputs((placeholder + "\r\n").c_str(), out);
  std::vector<std::string> keys = {"COMPLETE", "LOCAL", "INFORMATION", "KESTRIAD", "ROVEN_SETUP",
                                   "TH",       "PX",    "INTERNET",    "WWW",      "TELNET"};
  for (int k = 1; k <= 20; ++k) keys.push_back(std::to_string(k));
  while (keys.size() < 89) keys.push_back("FILLER" + std::to_string(keys.size()));
  keys.push_back(last_key);

  static const char* const words[] = {"board",    "modem",        "14400", "sysop", "doors",
                                      "|14files", "\xb0\xdb\xb2", "echo",  "net",   "ansi"};
  std::mt19937 random(1996);
  const std::size_t per_section = bytes / keys.size();
  std::int32_t sum = 0;
  std::string text;
  for (const std::string& key : keys) {
    text = "@!" + key + "\r\n";
    if (key == "ROVEN_SETUP") {
      for (int k = 1; k <= 20; ++k) text += "Article " + std::to_string(k) + "\r\n";
      text += "}\r\n";
    }
    while (text.size() < per_section) {
      const std::size_t length = 20 + random() % 57;
      std::string line;
      if (random() % 64 == 0) line = "sysop@board.example ";
      while (line.size() < length) line += std::string(words[random() % 10]) + " ";
      line.resize(length);
      text += line + "\r\n";
    }
    text += "@END\r\n";
    std::string counted;
    counted.reserve(text.size());
    for (char c : text) {
      if (c != '\r') counted += c;
    }
    sum = articles::content_sum(counted, sum);
    std::fwrite(text.data(), 1, text.size(), out);
  }
  const std::string stated = std::to_string(articles::checksum_for(sum));
  std::fseek(out, static_cast<long>(placeholder.size() - stated.size()), SEEK_SET);
  std::fputs(stated.c_str(), out);
  std::fclose(out);
}

struct ProcessRun {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// Runs a program with its output to /dev/null; its wall time and peak resident size.
ProcessRun run_process(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ProcessRun result;
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) ==
      0) {
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    result.seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                     static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    result.peak_kib = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

std::map<std::string, long> peak_kib;

// A benchmark of one process run: its wall time, and its peak resident size kept.
void run_timed(benchmark::State& state, const char* name, std::vector<const char*> argv,
               const char* before = nullptr) {
  for (auto _ : state) {
    if (before != nullptr) {
      state.PauseTiming();
      std::system(before);
      state.ResumeTiming();
    }
    const ProcessRun run = run_process(argv);
    if (run.status != 0) state.SkipWithError((std::string(name) + " failed").c_str());
    peak_kib[name] = std::max(peak_kib[name], run.peak_kib);
    state.SetIterationTime(run.seconds);
  }
}

std::string self_path;

void BM_ReadLimit(benchmark::State& state) {
  std::vector<char> block(128 * 1024);
  for (auto _ : state) {
    const int fd = ::open(data_file, O_RDONLY);
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
      total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
}

void BM_Checksum(benchmark::State& state) {
  for (auto _ : state) {
    const articles::ChecksumReading reading = articles::read_checksum(data_file);
    if (!reading.sound()) state.SkipWithError("the generated file fails its check");
  }
}

void BM_Extraction(benchmark::State& state) {
  for (auto _ : state) {
    if (!articles::extract_section(last_key).written) state.SkipWithError("no temp.002");
  }
}

// The folder pack reads: the file's sections as sources, made once.
constexpr const char* sources = "sources";
constexpr const char* remove_outputs = "rm -rf unpacked PACKED.DAT COPY.DAT";

void register_process(int repetitions, const char* name, std::vector<const char*> argv,
                      const char* before = nullptr) {
  benchmark::RegisterBenchmark(
      name, [=](benchmark::State& state) { run_timed(state, name, argv, before); })
      ->Repetitions(repetitions)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
  // The start-up check as a process of its own: this program run again to check the
  // file and end, as the program does before its first screen.
  if (argc == 3 && std::string_view(argv[1]) == "--check-only") {
    return articles::read_checksum(argv[2]).sound() ? 0 : 255;
  }
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  const bench::Mode mode = bench::start(argc, argv);
  // One core's budget for the tool and its references alike: the processes started
  // from here inherit the core this one runs on now.
  cpu_set_t one_core;
  CPU_ZERO(&one_core);
  const int core = sched_getcpu();
  CPU_SET(core < 0 ? 0 : core, &one_core);
  if (sched_setaffinity(0, sizeof one_core, &one_core) != 0) {
    std::perror("kestriad bench: sched_setaffinity");
  }
  bench::ScratchFolder folder;
  const std::size_t megabytes = mode.smoke ? 4 : 256;
  generate_data_file(megabytes << 20);
  const std::string make_sources =
      std::string(KESTRIAD_DAT_PATH) + " unpack " + data_file + " -o " + sources + " 2>/dev/null";
  if (std::system(make_sources.c_str()) != 0) {
    std::fprintf(stderr, "kestriad bench: unpack of the generated file failed\n");
    return 2;
  }

  const int reps = mode.repetitions();
  const auto unit = benchmark::kMillisecond;
  benchmark::RegisterBenchmark("read_limit", BM_ReadLimit)
      ->Repetitions(reps)
      ->Unit(unit)
      ->UseRealTime();
  benchmark::RegisterBenchmark("checksum", BM_Checksum)
      ->Repetitions(reps)
      ->Unit(unit)
      ->UseRealTime();
  benchmark::RegisterBenchmark("extraction", BM_Extraction)
      ->Repetitions(reps)
      ->Unit(unit)
      ->UseRealTime();
  register_process(reps, "cat", {"/bin/cat", data_file});
  register_process(reps, "cp", {"/bin/cp", data_file, "COPY.DAT"}, remove_outputs);
  register_process(reps, "startup_check", {self_path.c_str(), "--check-only", data_file});
  register_process(reps, "kestriad_dat_verify", {KESTRIAD_DAT_PATH, "verify", data_file});
  register_process(reps, "kestriad_dat_list", {KESTRIAD_DAT_PATH, "list", data_file});
  register_process(reps, "kestriad_dat_extract",
                   {KESTRIAD_DAT_PATH, "extract", data_file, last_key});
  register_process(reps, "kestriad_dat_pack",
                   {KESTRIAD_DAT_PATH, "pack", sources, "-o", "PACKED.DAT"}, remove_outputs);
  register_process(reps, "kestriad_dat_unpack",
                   {KESTRIAD_DAT_PATH, "unpack", data_file, "-o", "unpacked"}, remove_outputs);
  std::map<std::string, double> t = bench::run_all();

  // Each against its reference: the work's time over the reference's, so that 1 is as
  // fast as the reference and lower is faster. Reported, not enforced.
  bench::Checks checks;
  constexpr bool reported = false;
  const double limit = t["read_limit"];
  std::printf("%zu MB file, on core %d; each as a time ratio to its reference (lower is faster):\n",
              megabytes, core);
  checks.ratio("cat FILE >/dev/null", t["cat"] / limit, "x read limit");
  checks.at_most("start-up check, whole process, against cat", t["startup_check"] / t["cat"], 1.25,
                 reported);
  checks.at_most("kestriad-dat verify against cat", t["kestriad_dat_verify"] / t["cat"], 1.5,
                 reported);
  checks.at_most("kestriad-dat list against cat", t["kestriad_dat_list"] / t["cat"], 1.5, reported);
  checks.at_most("kestriad-dat extract of the last section against cat",
                 t["kestriad_dat_extract"] / t["cat"], 1.5, reported);
  checks.at_most("kestriad-dat pack of the sources against cp of the file",
                 t["kestriad_dat_pack"] / t["cp"], 1.5, reported);
  checks.at_most("kestriad-dat unpack against cp of the file", t["kestriad_dat_unpack"] / t["cp"],
                 1.5, reported);
  checks.at_most("checksum in process against the read limit", t["checksum"] / limit, 2, reported);
  checks.at_most("extraction of the last section against the read limit", t["extraction"] / limit,
                 2, reported);
  // Resident sizes are no times: they hold on any machine, so the full run enforces them
  // (under the sanitizers the sizes are theirs).
  checks.at_most("kestriad-dat verify peak resident size, MiB",
                 static_cast<double>(peak_kib["kestriad_dat_verify"]) / 1024, 32, !mode.smoke);
  checks.at_most("kestriad-dat pack peak resident size, MiB",
                 static_cast<double>(peak_kib["kestriad_dat_pack"]) / 1024, 64, !mode.smoke);
  checks.at_most("kestriad-dat unpack peak resident size, MiB",
                 static_cast<double>(peak_kib["kestriad_dat_unpack"]) / 1024, 64, !mode.smoke);
  return checks.status();
}
