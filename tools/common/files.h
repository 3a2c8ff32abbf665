// How the maintenance tools read their inputs and write their outputs: only regular
// files are read, and an output is written to a new file beside its target and renamed
// into place once complete, so that a failed write leaves the old file as it was and a
// planted link is replaced, never followed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The bytes of the regular file at path; on failure nothing, with why saying why ("is a
// directory", "is not a regular file", or the system's reason).
std::optional<std::string> read_regular_file(const std::string& path, std::string& why);

// Why path cannot be read as a regular file, or empty when it can: the same reasons.
std::string regular_file_problem(const std::string& path);

// A mkdtemp pattern for a new folder beside path: ".NAME.XXXXXX" in its folder, hidden
// and on the same file system, so that a rename puts it in place.
std::string temporary_beside(const std::string& path);

// Writes path through fill, which is given the name of a fresh empty file beside path
// (the console's create_beside) and returns false (with why set) when it could not fill
// it. Only when it could, and only when path is not a directory or a device, is the new
// file renamed to path. Empty on success, else the reason. The new file is removed on
// failure; nothing else ever is.
std::string replace_file_with(
    const std::string& path,
    const std::function<bool(const std::string& temporary, std::string& why)>& fill);

// The same for bytes known in full.
std::string replace_file(const std::string& path, std::string_view bytes);

// Writes a file that must not exist yet (a scratch file in a folder of the tool's own):
// no temporary name, no flush to the disk. Empty on success, else the reason.
std::string write_new_file(const std::string& path, std::string_view bytes);

// Flushes standard output; false (and errno set) when some of it could not be written.
bool standard_output_written();

}  // namespace tools
