// What the program would hide or misread in a record file, for the list's keepers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestriad_bbs {

struct CheckLine {
  std::string text;
  // What the file's own format allows and the program shows as that format means it (a
  // record kept off the list by software 255, a second node under its board's name, a
  // comment of the field's full length running over the card's frame): worth knowing,
  // nothing to mend. Every other line is a finding.
  bool notice = false;
  bool operator==(const CheckLine&) const = default;
};

// One line per finding or notice, in record order, for the bytes of a whole bbs.dat.
std::vector<CheckLine> check_bbs_file(std::string_view bytes);

}  // namespace kestriad_bbs
