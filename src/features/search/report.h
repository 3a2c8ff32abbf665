// The report writer: the matches of the search options in file order, to results.txt
// or to the printer.
#pragma once

namespace search {

constexpr const char* report_file = "results.txt";

// Writes to the printer when report_to is 1, else to results.txt. An output that cannot
// be opened is skipped without a word.
void write_report();

}  // namespace search
