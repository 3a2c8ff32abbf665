// The match rule, the result list and its name sort.
#include "features/search/match.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "console/base/ascii_case.h"
#include "console/base/format.h"
#include "console/console.h"
#include "console/files/file_system.h"
#include "console/files/text_file.h"
#include "features/search/search_options.h"

namespace search {

std::vector<int> result_list(1, 0);
int result_count = 0;

namespace {

// The numbers of the last search's matches and their records, in file order as the scan
// kept them, and for each list position the match it holds once the sort has run. The
// records stay where the scan put them: gathering 174 bytes a match into list order
// cost more than the sort.
std::vector<int> found_numbers;
std::vector<BbsRecord> found_records;
std::vector<int> listed_matches;

// Room for the matches a file can hold, up to the most records the program was meant for:
// no copying as the lists grow, and no great allocation for a huge file that matches little.
void reserve_for_matches() {
  constexpr std::uint64_t most_records = 32767;
  const std::uint64_t records =
      std::min(console::regular_file_size(record_file_path().c_str()) / record_size, most_records);
  const auto count = static_cast<std::size_t>(records);
  result_list.reserve(count + 1);
  found_numbers.reserve(count);
  found_records.reserve(count);
}

void sort_results(Trace trace);

}  // namespace

void reset_results() {
  result_list.assign(1, 0);
  result_count = 0;
  found_numbers.clear();
  found_records.clear();
  listed_matches.clear();
}

void read_result(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= listed_matches.size()) return;
  const auto at = static_cast<std::size_t>(position);
  record_buffer = found_records[static_cast<std::size_t>(listed_matches[at])];
  // The list goes through the records in name order, far apart in memory: the next one
  // on is fetched while this one is shown.
  if (at + 1 < listed_matches.size()) {
    const auto* next = reinterpret_cast<const char*>(
        &found_records[static_cast<std::size_t>(listed_matches[at + 1])]);
    constexpr std::size_t line = 64;
    for (std::size_t byte = 0; byte < sizeof(BbsRecord); byte += line)
      __builtin_prefetch(next + byte);
    __builtin_prefetch(next + sizeof(BbsRecord) - 1);
  }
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

void run_match(Trace trace) {
  reset_results();
  reserve_for_matches();
  scan_matches([](int n) {
    result_list.push_back(n);
    ++result_count;
    found_numbers.push_back(n);
    found_records.push_back(record_buffer);
  });
  sort_results(trace);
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

void sort_results(Trace trace) {
  const auto n = static_cast<std::size_t>(result_count);
  const bool tracing = trace == Trace::write;
  // A trace that cannot be created is skipped; the sort goes on without it.
  console::TextWriter trace_out;
  std::string lines;
  if (tracing) {
    trace_out = console::TextWriter(trace_file, console::TextWriter::Mode::replace);
    // Two lines a match, of three numbers each and the name or its key.
    constexpr std::size_t line_numbers = 3 * 12;
    lines.reserve(n * (2 * line_numbers + sizeof BbsRecord::name + sizeof SortKey::text) + 32);
    lines = "Going in:\n";
  }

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
    if (tracing) add_trace_line(lines, record, record, static_cast<int>(k), name);
  }

  sort_by_name(sort_keys, sort_order);

  if (tracing) lines += "\nGoing out\n";
  for (std::size_t k = 0; k < n; ++k) {
    int& entry = result_list[k + 1];
    const auto match = static_cast<std::size_t>(sort_order[k]);
    if (tracing) {
      add_trace_line(lines, found_numbers[match], entry, static_cast<int>(k), sort_keys[k].text);
    }
    entry = found_numbers[match];
  }
  listed_matches = std::move(sort_order);
  if (tracing) trace_out.write(lines);
}

}  // namespace

SortKey sort_key_of(std::string_view name) {
  SortKey key{};
  name.copy(key.text, sizeof key.text - 1);
  return key;
}

namespace {

// Eight bytes of a key from at, as a number that orders as they do byte by byte.
std::uint64_t key_word(const SortKey& key, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, key.text + at, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

bool sort_key_less(const SortKey& a, const SortKey& b) {
  // A name holds no 0 byte and its key is padded with them, so comparing whole keys as
  // unsigned bytes puts a name before every longer name it begins. Eight bytes at a
  // time, the sort's one cost that grows faster than the list; the last word overlaps
  // the one before it, whose bytes are equal by then.
  static_assert(sizeof a.text == 30);
  for (const std::size_t at : {0, 8, 16, 22}) {
    const std::uint64_t x = key_word(a, at);
    const std::uint64_t y = key_word(b, at);
    if (x != y) return x < y;
  }
  return false;
}

void sort_by_name(std::vector<SortKey>& keys, std::vector<int>& order) {
  // A stable sort gives what the exchange sort the list was designed with gave (it
  // never swapped equal names) without its n-squared cost on a long list. Each key goes
  // with its entry, so that a comparison reads two neighbours rather than two places
  // anywhere in the keys.
  struct Entry {
    SortKey key;
    int order;
  };
  std::vector<Entry> entries(keys.size());
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = {keys[k], order[k]};
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return sort_key_less(a.key, b.key); });
  for (std::size_t k = 0; k < entries.size(); ++k) {
    // A signal is acted on within the sort as within the scan: once a record or so.
    console::heed_signals();
    keys[k] = entries[k].key;
    order[k] = entries[k].order;
  }
}

}  // namespace search
