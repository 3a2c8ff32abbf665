// The match rule that decides whether a record meets the search options, the list of
// matching record numbers, and its name sort with the trace file debug.dat.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "features/search/bbs_record.h"

namespace search {

// The name of the record read just before the current one in a scan; none before the
// first record.
struct PreviousName {
  bool present = false;
  char name[sizeof BbsRecord::name] = {};
};

// The nine tests, applied to record_buffer. Whether or not it matched, the record's
// name then becomes previous.
[[nodiscard]] bool match_rule(PreviousName& previous);

// Reads bbs.dat from record 0 to its end, opening it once, and calls on_match with the
// number of every record that passes the match rule, in file order, while record_buffer
// holds it, with a previous name of its own.
void scan_matches(const std::function<void(int)>& on_match);

// Entries 1..result_count hold the record numbers of the last search's matches, sorted
// by name; entry 0 is never used.
extern std::vector<int> result_list;
extern int result_count;
void reset_results();

// Whether a search writes the trace file: the program always does; a caller that has
// no use for it may skip it, and then no file is touched.
enum class Trace { write, skip };

// Fills result_list from bbs.dat, keeping the matches as the scan read them, sorts it by
// name and writes the trace file unless told to skip it.
void run_match(Trace trace = Trace::write);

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
