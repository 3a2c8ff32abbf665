// The search's state back to what it is before start-up.
#pragma once

namespace search {

// The record buffer, the software names, the search options and the results.
void reset_search();

}  // namespace search
