// The program's own code run over a file of the user's: its record reader reads that
// file where it is, with the tables start-up fills in place.
#pragma once

#include <string>
#include <vector>

#include "console/base/status.h"
#include "features/search/bbs_record.h"

namespace kestriad_bbs {

// Every whole record of the file at path, read by the program's reader, with the
// program's tables filled as start-up fills them; refuses a path that is not a regular
// file, saying why.
[[nodiscard]] console::Expected<std::vector<search::BbsRecord>> read_program_records(
    const std::string& path);

// Every whole record of a record file and, for each, whether the program lists it when
// nothing is asked of it (not software 255, not a case twin of the record before it).
struct Edition {
  std::vector<search::BbsRecord> records;
  std::vector<bool> listed;
};
// The edition at path, read once by the program's reader (read_program_records), or
// why not.
[[nodiscard]] console::Expected<Edition> read_edition(const std::string& path);

}  // namespace kestriad_bbs
