// Each piece of state is reset by the file that owns it; this only names them all.
#include "features/articles/reset.h"

#include "features/articles/sections.h"

namespace articles {

void reset_articles() {
  reset_article_index();
}

}  // namespace articles
