// The match rule, the result list and its name sort.
#include "features/search/match.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "console/base/ascii_case.h"
#include "console/base/format.h"
#include "console/console.h"
#include "console/files/text_file.h"

namespace search {

int Matches::number_at(int p) const {
  return numbers[static_cast<std::size_t>(listed[static_cast<std::size_t>(p)])];
}

const BbsRecord& Matches::record_at(int p) const {
  return records[static_cast<std::size_t>(listed[static_cast<std::size_t>(p)])];
}

bool match_rule(const SearchOptions& o, const BbsRecord& r, PreviousName& previous) {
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

Matches find_matches(const SearchOptions& options, std::span<const BbsRecord> records) {
  Matches found;
  find_matches(options, records, found);
  return found;
}

void find_matches(const SearchOptions& options, std::span<const BbsRecord> records,
                  Matches& found) {
  found.numbers.clear();
  found.records.clear();
  found.listed.clear();
  // The records stay where the scan puts them, in file order: gathering 174 bytes a
  // match into list order cost more than the sort. Room for every record to match, no
  // more than the records given already take: no copying as the lists grow.
  found.numbers.reserve(records.size());
  found.records.reserve(records.size());
  found.listed.reserve(records.size());
  PreviousName previous;
  for (std::size_t n = 0; n < records.size(); ++n) {
    console::heed_signals();
    if (!match_rule(options, records[n], previous)) continue;
    found.listed.push_back(static_cast<int>(found.numbers.size()));
    found.numbers.push_back(static_cast<int>(n));
    found.records.push_back(records[n]);
  }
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

}  // namespace

void sort_matches(Matches& matches, std::string* trace) {
  const auto n = static_cast<std::size_t>(matches.count());
  if (trace) {
    // Two lines a match, of three numbers each and the name or its key.
    constexpr std::size_t line_numbers = 3 * 12;
    trace->reserve(trace->size() +
                   n * (2 * line_numbers + sizeof BbsRecord::name + sizeof SortKey::text) + 32);
    *trace += "Going in:\n";
  }

  // The sort orders the list positions beside their keys.
  std::vector<SortKey> sort_keys(n);
  std::vector<int> sort_order(n);
  for (std::size_t k = 0; k < n; ++k) {
    console::heed_signals();
    const int position = static_cast<int>(k);
    const int record = matches.number_at(position);
    const std::string_view name = console::field_text(matches.record_at(position).name);
    sort_keys[k] = sort_key_of(name);
    sort_order[k] = matches.listed[k];
    if (trace) add_trace_line(*trace, record, record, position, name);
  }

  sort_by_name(sort_keys, sort_order);

  if (trace) {
    *trace += "\nGoing out\n";
    for (std::size_t k = 0; k < n; ++k) {
      // The number now at position k, then the one the list held there before the sort.
      add_trace_line(*trace, matches.numbers[static_cast<std::size_t>(sort_order[k])],
                     matches.number_at(static_cast<int>(k)), static_cast<int>(k),
                     sort_keys[k].text);
    }
  }
  matches.listed = std::move(sort_order);
}

std::vector<int> result_list(1, 0);
int result_count = 0;

namespace {
// The last search's matches, which the rows and cards are read from, and the records
// it read them from. Both keep their room from one FIND to the next: a FIND after the
// first costs no allocation and no fresh pages.
Matches last_search;
std::vector<BbsRecord> file_records;
}  // namespace

void reset_results() {
  result_list.assign(1, 0);
  result_count = 0;
  last_search.numbers.clear();
  last_search.records.clear();
  last_search.listed.clear();
  file_records.clear();
}

void run_match() {
  reset_results();
  read_record_file(record_file_path(), file_records);
  find_matches(search_options, file_records, last_search);
  std::string trace;
  sort_matches(last_search, &trace);
  result_count = last_search.count();
  result_list.reserve(static_cast<std::size_t>(result_count) + 1);
  for (int p = 0; p < result_count; ++p) result_list.push_back(last_search.number_at(p));
  // A trace that cannot be created or written whole is skipped: the search is the same
  // without it, and nothing is said.
  console::TextWriter trace_out(trace_file, console::TextWriter::Mode::replace);
  trace_out.write(trace);
  if (trace_out.is_open()) static_cast<void>(trace_out.close());
}

void read_result(int position) {
  if (position < 0 || position >= last_search.count()) return;
  record_buffer = last_search.record_at(position);
  // The list goes through the records in name order, far apart in memory: the next one
  // on is fetched while this one is shown.
  if (position + 1 < last_search.count()) {
    const auto* next = reinterpret_cast<const char*>(&last_search.record_at(position + 1));
    constexpr std::size_t line = 64;
    for (std::size_t byte = 0; byte < sizeof(BbsRecord); byte += line)
      __builtin_prefetch(next + byte);
    __builtin_prefetch(next + sizeof(BbsRecord) - 1);
  }
}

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
