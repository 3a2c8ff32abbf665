// kestriad-bbs export --format html: the boards a search finds as one page for a web
// browser, the columns of the result list and each board's detail card.
#pragma once

#include <span>
#include <string>

#include "features/search/bbs_record.h"
#include "features/search/search_options.h"

namespace kestriad_bbs {

// Runs the program's search for options over records (as the search command does) and
// gives the page: the boards in the browser's order, each
// phone number a tel: link; its script asks the search screen's questions that
// options leave open, lists what FIND would for the answers, and sorts by any column.
[[nodiscard]] std::string html_board_list(const search::SearchOptions& options,
                                          std::span<const search::BbsRecord> records);

}  // namespace kestriad_bbs
