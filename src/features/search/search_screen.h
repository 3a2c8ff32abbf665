// The BBS Searcher screen: the eight options, FIND and QUIT.
#pragma once

namespace search {

// Runs until QUIT is chosen.
void search_options_screen();

}  // namespace search
