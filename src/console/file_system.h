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

// Makes the folder the current directory. Returns why it could not, or "" when it did.
std::string enter_folder(const std::string& path);

// The value of an environment setting, or nullptr when it is not set.
const char* setting(const char* name);

}  // namespace console
