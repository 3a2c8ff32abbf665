// Each piece of state is reset by the file that owns it; this only names them all.
#include "features/search/reset.h"

#include "features/search/bbs_record.h"
#include "features/search/match.h"
#include "features/search/search_options.h"

namespace search {

void reset_search() {
  reset_record_buffer();
  reset_software_names();
  reset_search_options();
  reset_results();
}

}  // namespace search
