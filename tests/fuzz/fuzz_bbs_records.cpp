// Arbitrary bytes as bbs.dat (after eight bytes of search options): the search, its
// report, the browser and the check never crash, and the search and the report agree.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "features/search/search_options.h"
#include "fuzz_support.h"
#include "kestriad-bbs/bbs_check.h"
#include "services/header_notice.h"

namespace {

std::size_t count_lines(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) std::abort();
  std::size_t lines = 0;
  for (int c; (c = std::getc(file)) != EOF;) lines += c == '\n';
  std::fclose(file);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-bbs");
  services::fill_header_notice();
  search::fill_software_names();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  search::SearchOptions options{};
  const std::size_t taken = size < sizeof options ? size : sizeof options;
  std::memcpy(&options, data, taken);
  // Keep the options to what the search screen can set, with the report to the file.
  options.min_baud %= 7;
  options.adult %= 3;
  options.pay %= 4;
  options.inet_email %= 3;
  options.full_inet %= 3;
  options.rip %= 3;
  options.doom_games %= 3;
  options.report_to = 2;
  search::search_options = options;
  fuzz_support::write_input(search::record_file, data + taken, size - taken);
  const std::size_t records = (size - taken) / search::record_size;

  search::run_match();
  if (search::result_count < 0 || static_cast<std::size_t>(search::result_count) > records) {
    std::abort();
  }
  std::set<int> seen;
  for (int k = 1; k <= search::result_count; ++k) {
    const int n = search::result_list[static_cast<std::size_t>(k)];
    if (n < 0 || static_cast<std::size_t>(n) >= records || !seen.insert(n).second) std::abort();
  }

  search::write_report();
  // Four heading lines and the flags key around one line per match: every row ends its
  // line whatever its speed code, unless a name or phone holds a line feed of its own.
  const std::size_t lines = count_lines(search::report_file);
  if (lines < 5 + static_cast<std::size_t>(search::result_count)) std::abort();

  fuzz_support::HeadlessConsole headless;
  console::HeadlessBackend& keys = headless.backend;
  for (std::uint16_t key :
       {console::keys::down, console::keys::page_down, console::keys::enter, console::keys::space,
        console::keys::page_up, console::keys::up, console::keys::escape}) {
    keys.press(key);
  }
  try {
    search::browse_results();
  } catch (const console::ScriptEnded&) {
  }

  kestriad_bbs::check_bbs_file(
      std::string_view(reinterpret_cast<const char*>(data + taken), size - taken));
  return 0;
}
