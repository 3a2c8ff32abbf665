// One call that every test of the whole program starts from.
#include "program/reset.h"

#include "console/console.h"
#include "features/articles/reset.h"
#include "features/search/reset.h"
#include "services/reset.h"

namespace program {

void reset_program_state() {
  console::reset_console();
  services::reset_services();
  articles::reset_articles();
  search::reset_search();
}

}  // namespace program
