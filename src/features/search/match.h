// The match rule that decides whether a record meets the search options, the list of
// matching record numbers, and its name sort with the trace file debug.dat.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "features/search/bbs_record.h"
#include "features/search/search_options.h"

namespace search {

// The name of the record read just before the current one in a scan; none before the
// first record.
struct PreviousName {
  bool present = false;
  char name[sizeof BbsRecord::name] = {};
};

// The nine tests of record against options. Whether or not it matched, the record's
// name then becomes previous.
[[nodiscard]] bool match_rule(const SearchOptions& options, const BbsRecord& record,
                              PreviousName& previous);

// The matches of one search: the number and the record of each in file order, as the
// scan found them, and for each list position the match it holds.
struct Matches {
  std::vector<int> numbers;
  std::vector<BbsRecord> records;
  std::vector<int> listed;

  [[nodiscard]] int count() const { return static_cast<int>(listed.size()); }
  // The record number and the record at list position p (from 0).
  [[nodiscard]] int number_at(int p) const;
  [[nodiscard]] const BbsRecord& record_at(int p) const;
};

// The records that pass the match rule for options, listed in file order; records[n] is
// record n. The second form fills found in place of what it held, keeping its room.
[[nodiscard]] Matches find_matches(const SearchOptions& options,
                                   std::span<const BbsRecord> records);
void find_matches(const SearchOptions& options, std::span<const BbsRecord> records, Matches& found);

// Orders the list by name, equal names keeping their order. With trace, the sort's
// trace (the text of debug.dat) is added to it.
void sort_matches(Matches& matches, std::string* trace);

// The program's search, on its state. Entries 1..result_count hold the record numbers
// of the last search's matches, sorted by name; entry 0 is never used.
extern std::vector<int> result_list;
extern int result_count;
void reset_results();

// Matches search_options against bbs.dat, sorts the matches by name into result_list
// and writes the trace file in the current folder.
void run_match();

// Puts the record at list position p (entry p + 1 of result_list), as the last search
// read it, in record_buffer: the rows and cards of one search show the file as that
// search found it, without reading it again. A position off the list changes nothing.
void read_result(int position);

constexpr const char* trace_file = "debug.dat";

// The name sort's key: the first 29 characters of a name, padded with 0 bytes.
struct SortKey {
  char text[30];
};
[[nodiscard]] SortKey sort_key_of(std::string_view name);
// Byte by byte as unsigned values; a name that begins another comes first.
[[nodiscard]] bool sort_key_less(const SortKey& a, const SortKey& b);
// Orders keys by name and order (the record numbers beside them) with them; equal names
// keep the order they came in.
void sort_by_name(std::vector<SortKey>& keys, std::vector<int>& order);

}  // namespace search
