// The data file taken apart into the files of a folder, read a block at a time so that
// no more of it is held than a block and a start line, whatever its size.
#pragma once

#include <string>
#include <vector>

#include "console/base/status.h"

namespace kestriad_dat {

// Writes into folder (empty, the tool's own) what pack builds the same file from: a
// source per section that pack writes as it stands (KEY.ans for typed sections, KEY.txt
// for the rest; a second section of a key in again-N/), a KEY.start beside a source whose
// start line holds more than "@!KEY", every other run of lines as it is in text-N.raw,
// the bytes after a Ctrl-Z in after-ctrl-z.bin, and order.list. Only line 1 may come
// back from pack other than it was, as the checksum line pack writes; a warning says so.
// The value is the warnings: "LINE: text" or "text".
console::Expected<std::vector<std::string>> split_data_file(const std::string& path,
                                                            const std::string& folder);

}  // namespace kestriad_dat
