// The pull-down list of numbered articles.
#pragma once

#include "features/articles/data_file.h"

namespace articles {

// Returns with pulldown_offset back at 0 and current_menu 1, or at once, as it stands,
// with a data file that cannot be opened.
DataFileStatus article_list_menu();

}  // namespace articles
