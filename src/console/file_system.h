// What the program asks of the file system and the environment: the data-file lookup,
// removing a file, entering a folder, reading a setting. The layers above console ask only through
// these.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The name of the regular file in the current directory whose name matches this one
// with letter case ignored (of several, the first in byte order), else the name itself.
std::string find_file_ignoring_case(std::string_view name);

void remove_file(const char* path);

// Each of these returns why it could not do its work, or "" when it did.
// Makes the folder the current directory.
std::string enter_folder(const std::string& path);
// Makes the folder and any missing folders above it.
std::string make_folders(const std::string& path);
// Copies a file to a new one beside the target, then renames that into place.
std::string copy_file_into_place(const std::string& from, const std::string& to);

bool is_regular_file(const std::string& path);

// The folder that holds the running program's file, or "" when it cannot be told.
std::string running_program_folder();

// The value of an environment setting, or nullptr when it is not set.
const char* setting(const char* name);

}  // namespace console
