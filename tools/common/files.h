// How the maintenance tools read their inputs and write their outputs: only regular
// files are read, and an output is written to a new file beside its target and renamed
// into place once complete, so that a failed write leaves the old file as it was and a
// planted link is replaced, never followed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/base/status.h"

namespace tools {

// The bytes of the regular file at path, or why not ("is a directory", "is not a
// regular file", or the system's reason).
console::Expected<std::string> read_regular_file(const std::string& path);

// Done when path can be read as a regular file; else the same reasons.
console::Status check_regular_file(const std::string& path);

// A mkdtemp pattern for a new folder beside path: ".NAME.XXXXXX" in its folder, hidden
// and on the same file system, so that a rename puts it in place.
std::string temporary_beside(const std::string& path);

// Writes path through fill, which is given a fresh empty file beside path (the
// console's create_beside), open for writing, and says whether it filled it. Only when
// it did, the file closed whole, and path is not a directory or a device, is the new
// file renamed to path. The new file is removed on failure; nothing else ever is.
console::Status replace_file_with(const std::string& path,
                                  const std::function<console::Status(std::FILE* file)>& fill);

// Writes bytes to file in blocks and flushes it, asking after a leaving signal before
// each block and once more at the end, so that a signal during a long write leaves the
// old target as it was.
console::Status write_in_blocks(std::FILE* file, std::string_view bytes);

// The same as replace_file_with for bytes known in full, written in blocks.
console::Status replace_file(const std::string& path, std::string_view bytes);

// Writes a file that must not exist yet (a scratch file in a folder of the tool's own):
// no temporary name, no flush to the disk.
console::Status write_new_file(const std::string& path, std::string_view bytes);

// Asks the file system to set aside the blocks of bytes of the file from offset from on,
// leaving its size as it is: writes into room set aside cost less than writes that make
// it. Only a hint: where the room cannot be had, the writes find out why.
void reserve_room(int fd, std::uint64_t from, std::uint64_t bytes);

// The system's reason for the last failed call (errno), as a failure.
console::Failure system_failure();

// Flushes standard output; false (and errno set) when some of it could not be written.
bool standard_output_written();

}  // namespace tools
