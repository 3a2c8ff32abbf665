// The report writer: the matches of the search options in file order, to results.txt
// or to the printer.
#pragma once

#include <span>
#include <string>

#include "features/search/bbs_record.h"
#include "features/search/search_options.h"

namespace search {

constexpr const char* report_file = "results.txt";

// Where a report goes: only the printer's ends with a form feed.
enum class ReportTo { file, printer };

// The report of the matches of options among records (records[n] is record n), in file
// order, as the text written to its stream.
[[nodiscard]] std::string report_text(const SearchOptions& options,
                                      std::span<const BbsRecord> records, ReportTo to);

// The program's report of search_options over bbs.dat: to the printer when report_to is
// 1, else to results.txt in the current folder. An output that cannot be opened is
// skipped without a word.
void write_report();

}  // namespace search
