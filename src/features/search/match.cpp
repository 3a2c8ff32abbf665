// The match rule, the result list and its name sort.
#include "features/search/match.h"

#include <algorithm>
#include <cstring>

#include "console/ascii_case.h"
#include "console/console.h"
#include "console/file_system.h"
#include "console/format.h"
#include "console/text_file.h"
#include "features/search/search_options.h"

namespace search {
namespace {

// A sort key holds the first 29 characters of a name, so a longer name sorts by those.
struct SortKey {
  char text[30];
};

SortKey key_of(std::string_view name) {
  SortKey key{};
  name.copy(key.text, sizeof key.text - 1);
  return key;
}

// Byte by byte as unsigned values; a name that is a prefix of another comes first.
bool key_greater(const SortKey& a, const SortKey& b) {
  const std::string_view left = console::field_text(a.text);
  const std::string_view right = console::field_text(b.text);
  return std::lexicographical_compare(
      right.begin(), right.end(), left.begin(), left.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

}  // namespace

std::vector<int> result_list(1, 0);
int result_count = 0;

void reset_results() {
  result_list.assign(1, 0);
  result_count = 0;
}

bool match_rule(PreviousName& previous) {
  const SearchOptions& o = search_options;
  const BbsRecord& r = record_buffer;
  const std::string_view name = console::field_text(r.name);
  const bool passes = (o.min_baud == 0 || r.max_baud >= static_cast<std::int8_t>(o.min_baud)) &&
                      (o.adult == no_preference || r.adult == o.adult) &&
                      (o.rip == no_preference || r.rip == o.rip) &&
                      (o.pay == pay_no_preference || r.pay == o.pay) &&
                      (o.inet_email == no_preference || r.inet_email == o.inet_email) &&
                      (o.full_inet == no_preference || r.full_inet == o.full_inet) &&
                      (o.doom_games == no_preference || r.doom_games == o.doom_games) &&
                      static_cast<std::uint8_t>(r.software) != 255 &&
                      !(previous.present && console::same_ignoring_ascii_case(
                                                name, console::field_text(previous.name)));
  std::memcpy(previous.name, r.name, sizeof previous.name);
  previous.present = true;
  return passes;
}

void scan_matches(const std::function<void(int)>& on_match) {
  PreviousName previous;
  // Bounded by the size at the start, so a file that keeps growing cannot hold the scan.
  const std::uint64_t size = console::regular_file_size(record_file_path().c_str());
  for (int n = 0; static_cast<std::uint64_t>(n) * record_size < size && read_bbs_record(n) == 0;
       ++n) {
    console::heed_signals();
    if (match_rule(previous)) on_match(n);
  }
}

void run_match() {
  reset_results();
  scan_matches([](int n) {
    result_list.push_back(n);
    ++result_count;
  });
  sort_results();
}

void sort_results() {
  const int n = result_count;
  // A trace that cannot be created is skipped; the sort goes on without it.
  console::TextWriter trace(trace_file, console::TextWriter::Mode::replace);
  trace.write("Going in:\n");

  std::vector<SortKey> sort_keys(static_cast<std::size_t>(n));
  std::vector<int> sort_order(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    console::heed_signals();
    const int record = result_list[static_cast<std::size_t>(k) + 1];
    read_bbs_record(record);
    const std::string_view name = console::field_text(record_buffer.name);
    sort_keys[static_cast<std::size_t>(k)] = key_of(name);
    sort_order[static_cast<std::size_t>(k)] = record;
    trace.print("%d/%d/%d-%s\n", record, record, k, name);
  }

  // The exchange sort never swaps equal names, so records with the same name keep
  // their file order.
  for (int i = 0; i + 1 < n; ++i) {
    console::heed_signals();
    for (int j = n - 1; j > i; --j) {
      const auto lower = static_cast<std::size_t>(j - 1);
      const auto upper = static_cast<std::size_t>(j);
      if (key_greater(sort_keys[lower], sort_keys[upper])) {
        std::swap(sort_keys[lower], sort_keys[upper]);
        std::swap(sort_order[lower], sort_order[upper]);
      }
    }
  }

  trace.write("\nGoing out\n");
  for (int k = 0; k < n; ++k) {
    const auto slot = static_cast<std::size_t>(k);
    int& entry = result_list[slot + 1];
    trace.print("%d/%d/%d-%s\n", sort_order[slot], entry, k, sort_keys[slot].text);
    entry = sort_order[slot];
  }
}

}  // namespace search
