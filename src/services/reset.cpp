// Each piece of state is reset by the file that owns it; this only names them all.
#include "services/reset.h"

#include "services/colour_codes.h"
#include "services/header_notice.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"

namespace services {

void reset_services() {
  reset_run_flags();
  reset_menu_state();
  reset_star_table();
  reset_header_notice();
  reset_scratch_line();
}

}  // namespace services
