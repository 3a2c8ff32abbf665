// The result browser: the matches of the last search, nineteen rows a page, with a
// detail card for the highlighted BBS.
#pragma once

namespace search {

// Shows result_list until Escape; with no matches, a short notice instead.
void browse_results();

}  // namespace search
