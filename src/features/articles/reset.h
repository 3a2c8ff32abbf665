// The articles' state back to what it is before start-up.
#pragma once

namespace articles {

// The article index.
void reset_articles();

}  // namespace articles
