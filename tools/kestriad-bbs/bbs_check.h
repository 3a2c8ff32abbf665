// What the program would hide or misread in a record file, for the list's keepers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestriad_bbs {

// One line per finding, in record order, for the bytes of a whole bbs.dat.
std::vector<std::string> check_bbs_file(std::string_view bytes);

}  // namespace kestriad_bbs
