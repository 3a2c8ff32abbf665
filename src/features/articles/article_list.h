// The pull-down list of numbered articles.
#pragma once

namespace articles {

// Returns with pulldown_offset back at 0 and current_menu 1.
void article_list_menu();

}  // namespace articles
