// The program's search from the command line: its match rule, name sort, list rows and
// report writer, given the options the search screen would set.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/command_line.h"
#include "console/base/status.h"
#include "features/search/bbs_record.h"
#include "features/search/search_options.h"

namespace kestriad_bbs {

// The options the command line asks for (each one not given is "No Prefrence"), or the
// reason a value cannot be read.
console::Expected<search::SearchOptions> read_search_options(const tools::CommandLine& line);

struct SearchRun {
  std::string rows;  // the browser's rows, numbered, as UTF-8 lines
  // When asked for: the bytes of results.txt and of debug.dat.
  std::optional<std::string> report;
  std::optional<std::string> trace;
};

// Runs FIND over records as the program does, with Report To RESULTS.TXT when report is
// asked for; the trace is made only when asked for.
[[nodiscard]] SearchRun run_search(const search::SearchOptions& options,
                                   std::span<const search::BbsRecord> records, bool report,
                                   bool trace);

}  // namespace kestriad_bbs
