// The article data file KESTRIAD.DAT: its checksum line and the integrity check.
#pragma once

namespace articles {

// Returns only when the file is sound; else ends the run (1: cannot be opened,
// 255: checksum mismatch, with its message).
void verify_data_file();

}  // namespace articles
