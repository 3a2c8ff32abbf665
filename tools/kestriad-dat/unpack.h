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

// The split itself (unpack_split.cpp), into folder (empty, the tool's own): a source per
// section that pack writes as it stands (KEY.ans for typed sections, KEY.txt for the
// rest; a second section of a key in again-N/), a KEY.start beside a source whose start
// line holds more than "@!KEY", every other run of lines as it is in text-N.raw, the
// bytes after a Ctrl-Z in after-ctrl-z.bin, and order.list. Reads a block at a time, so
// that no more of the file is held than a block and a start line, whatever its size.
console::Expected<std::vector<std::string>> split_data_file(const std::string& path,
                                                            const std::string& folder);

}  // namespace kestriad_dat
