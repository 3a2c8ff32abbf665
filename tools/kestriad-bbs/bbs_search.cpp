// The search command.
#include "kestriad-bbs/bbs_search.h"

#include "console/files/text_file.h"
#include "console/screen/screen.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "kestriad-bbs/bbs_csv.h"
#include "kestriad-bbs/board_text.h"

namespace kestriad_bbs {
namespace {

// Turns the command line's search words into option values, then runs the match, the sort and the
// writers over a span of records. read_search_options starts from any_board and overwrites only
// what the command line gives, with read_yes_no as its helper for the yes/no options. Its result
// goes to run_search, which finds and sorts the matches before it writes rows, so the row numbers
// follow the sorted order.
console::Status read_yes_no(const tools::CommandLine& line, const char* option,
                            std::uint8_t& value) {
  const std::optional<std::string> word = line.value(option);
  // Success without touching value, so an option not given keeps what any_board put there.
  if (!word) return {};
  if (*word == "yes" || *word == "no") {
    value = *word == "yes" ? 1 : 0;
    return {};
  }
  return console::Failure{std::string(option) + " is \"" + *word + "\"; it must be yes or no"};
}

}  // namespace

console::Expected<search::SearchOptions> read_search_options(const tools::CommandLine& line) {
  search::SearchOptions options = search::any_board;
  if (const std::optional<std::string> speed = line.value("--min-speed")) {
    const std::optional<std::int8_t> code = speed_code(*speed);
    if (!code) {
      return console::Failure{"--min-speed is \"" + *speed +
                              "\"; it must be 2400, 9600, 14400, 28800, 33600 or ISDN"};
    }
    // This is a speed code, not a rate: the match rule takes boards whose own code is at least
    // this one.
    options.min_baud = static_cast<std::uint8_t>(*code);
  }
  if (const std::optional<std::string> pay = line.value("--pay")) {
    const std::optional<std::uint8_t> code = pay_code(*pay);
    if (!code) {
      return console::Failure{"--pay is \"" + *pay + "\"; it must be free, pay or donation"};
    }
    options.pay = *code;
  }
  // Member pointers let one loop fill all the yes/no options; the first unreadable one ends the
  // read.
  for (const auto& [option, field] : {std::pair{"--adult", &search::SearchOptions::adult},
                                      std::pair{"--rip", &search::SearchOptions::rip},
                                      std::pair{"--email", &search::SearchOptions::inet_email},
                                      std::pair{"--internet", &search::SearchOptions::full_inet},
                                      std::pair{"--games", &search::SearchOptions::doom_games}}) {
    if (console::Status read = read_yes_no(line, option, options.*field); !read) {
      return console::Failure{read.why()};
    }
  }
  return options;
}

SearchRun run_search(const search::SearchOptions& options,
                     std::span<const search::BbsRecord> records, bool report, bool trace) {
  SearchRun run;
  search::Matches found = search::find_matches(options, records);
  // The trace is the longest thing the search writes; made only when it is asked for.
  std::string trace_text;
  // Must come before the loop below, which numbers boards by their position in found. A null trace
  // pointer means no trace is wanted.
  search::sort_matches(found, trace ? &trace_text : nullptr);
  // A row's width, each column up to three bytes of UTF-8: pages it never fills cost
  // nothing, and the string is never copied to grow.
  constexpr std::size_t row_bytes = console::screen_columns * 3;
  run.rows.reserve(static_cast<std::size_t>(found.count()) * row_bytes);
  for (int p = 0; p < found.count(); ++p) {
    // Positions count from 0 and rows from 1. RowEnd::none leaves the row without an end, so the
    // newline is added here.
    append_cp437_as_utf8(run.rows,
                         search::list_row(found.record_at(p), p + 1, search::RowEnd::none));
    run.rows += '\n';
  }
  if (trace) run.trace = console::text_stream_bytes(trace_text);
  if (report) {
    // Built from the options and all the records, not from the matches sorted above.
    run.report =
        console::text_stream_bytes(search::report_text(options, records, search::ReportTo::file));
  }
  return run;
}

}  // namespace kestriad_bbs
