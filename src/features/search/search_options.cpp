// The search options of the run.
#include "features/search/search_options.h"

namespace search {

SearchOptions search_options{};

void reset_search_options() {
  search_options = SearchOptions{};
}

}  // namespace search
