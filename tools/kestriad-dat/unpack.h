// Taking an article data file apart into the folder pack builds it from, such that
// pack of the folder gives back the same bytes (line 1 aside, when it is not the
// checksum line pack writes).
#pragma once

#include <string>
#include <vector>

#include "console/base/status.h"

namespace kestriad_dat {

// Writes the folder for the data file at path: a new folder built beside the target
// and put in its place whole. The target must be missing or empty unless force is set;
// then the files of the old folder that unpack does not write stay in the new one.
// Until the new folder is in place the old one is as it was, and a failure leaves it
// so. The warnings begin "LINE: " when they are about a line of the data file. The
// failure's words say whether anything was written.
console::Expected<std::vector<std::string>> unpack_data_file(const std::string& path,
                                                             const std::string& folder, bool force);

}  // namespace kestriad_dat
