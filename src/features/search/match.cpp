// The match rule, the result list and its name sort.
#include "features/search/match.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

#include "console/base/ascii_case.h"
#include "console/base/format.h"
#include "console/console.h"
#include "console/files/text_file.h"
#include "features/search/search_options.h"

namespace search {

std::vector<int> result_list(1, 0);
int result_count = 0;

namespace {

// The numbers of the last search's matches, and their records: in file order while the
// search scans, in list order once it has sorted them.
std::vector<int> found_numbers;
std::vector<BbsRecord> found_records;

void sort_results();

}  // namespace

void reset_results() {
  result_list.assign(1, 0);
  result_count = 0;
  found_numbers.clear();
  found_records.clear();
}

void read_result(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= found_records.size()) return;
  record_buffer = found_records[static_cast<std::size_t>(position)];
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
                      static_cast<std::uint8_t>(r.software) != never_listed_software &&
                      !(previous.present && console::same_ignoring_ascii_case(
                                                name, console::field_text(previous.name)));
  std::memcpy(previous.name, r.name, sizeof previous.name);
  previous.present = true;
  return passes;
}

void scan_matches(const std::function<void(int)>& on_match) {
  PreviousName previous;
  read_records([&](int n) {
    console::heed_signals();
    if (match_rule(previous)) on_match(n);
  });
}

void run_match() {
  reset_results();
  scan_matches([](int n) {
    result_list.push_back(n);
    ++result_count;
    found_numbers.push_back(n);
    found_records.push_back(record_buffer);
  });
  sort_results();
}

namespace {

// A trace line, "%d/%d/%d-%s\n", added to the lines gathered for one write: two a match,
// so a general formatter and a write call each would cost more than the sort.
void add_trace_line(std::string& lines, int record, int entry, int k, std::string_view name) {
  char number[12];
  for (const auto& [value, after] : {std::pair{record, '/'}, {entry, '/'}, {k, '-'}}) {
    lines.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    lines += after;
  }
  lines.append(name);
  lines += '\n';
}

void sort_results() {
  const auto n = static_cast<std::size_t>(result_count);
  // A trace that cannot be created is skipped; the sort goes on without it.
  console::TextWriter trace(trace_file, console::TextWriter::Mode::replace);
  std::string lines = "Going in:\n";

  // The sort orders the matches' places in file order beside their keys; the list is
  // in file order before it, as the matches were kept.
  std::vector<SortKey> sort_keys(n);
  std::vector<int> sort_order(n);
  for (std::size_t k = 0; k < n; ++k) {
    console::heed_signals();
    const int record = found_numbers[k];
    const std::string_view name = console::field_text(found_records[k].name);
    sort_keys[k] = sort_key_of(name);
    sort_order[k] = static_cast<int>(k);
    add_trace_line(lines, record, record, static_cast<int>(k), name);
  }

  sort_by_name(sort_keys, sort_order);

  lines += "\nGoing out\n";
  std::vector<BbsRecord> in_list_order(n);
  for (std::size_t k = 0; k < n; ++k) {
    int& entry = result_list[k + 1];
    const auto match = static_cast<std::size_t>(sort_order[k]);
    add_trace_line(lines, found_numbers[match], entry, static_cast<int>(k), sort_keys[k].text);
    entry = found_numbers[match];
    in_list_order[k] = found_records[match];
  }
  found_records = std::move(in_list_order);
  trace.write(lines);
}

}  // namespace

SortKey sort_key_of(std::string_view name) {
  SortKey key{};
  name.copy(key.text, sizeof key.text - 1);
  return key;
}

bool sort_key_less(const SortKey& a, const SortKey& b) {
  // A name holds no 0 byte and its key is padded with them, so comparing whole keys as
  // unsigned bytes puts a name before every longer name it begins.
  return std::memcmp(a.text, b.text, sizeof a.text) < 0;
}

void sort_by_name(std::vector<SortKey>& keys, std::vector<int>& order) {
  // A stable sort gives what the exchange sort the list was designed with gave (it
  // never swapped equal names) without its n-squared cost on a long list.
  std::vector<std::size_t> position(keys.size());
  std::iota(position.begin(), position.end(), std::size_t{0});
  std::stable_sort(position.begin(), position.end(),
                   [&](std::size_t a, std::size_t b) { return sort_key_less(keys[a], keys[b]); });
  std::vector<SortKey> sorted_keys(keys.size());
  std::vector<int> sorted_order(order.size());
  for (std::size_t k = 0; k < position.size(); ++k) {
    // A signal is acted on within the sort as within the scan: once a record or so.
    console::heed_signals();
    sorted_keys[k] = keys[position[k]];
    sorted_order[k] = order[position[k]];
  }
  keys = std::move(sorted_keys);
  order = std::move(sorted_order);
}

}  // namespace search
