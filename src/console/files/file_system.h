// What the program asks of the file system and the environment: the data-file lookup,
// files that are read only when they are files, whole files put in place, removing a
// file, folders, reading a setting, the user's state folder. The layers above console
// ask only through these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/base/status.h"

namespace console {

// The data files (the article file, the record file) are read from this folder; the
// files the program writes stay in the current directory. Both are the same folder
// unless a door gives each node a folder of its own. Empty: the current directory.
void set_data_folder(const std::filesystem::path& folder);

// The path of the data file of this name in the data folder.
std::string data_path(std::string_view name);

// The name of the regular file in the folder whose name matches this one with letter
// case ignored (of several, the first in byte order), else the name itself; prefixed
// with the folder unless that is the current directory.
std::string find_file_ignoring_case(std::string_view name,
                                    const std::filesystem::path& folder = {});
// The same in the data folder.
std::string find_data_file(std::string_view name);

// Opens path for reading only when it is a regular file; anything else (a directory, a
// FIFO, a device) reads as missing, and opening it never waits. nullptr when missing.
std::FILE* open_regular_file(const char* path);

// Reads the regular file at path (opened as open_regular_file opens it, once) from its
// start into buffer, block after block: each is handed the count of bytes the buffer
// holds, every block full but the last, until each returns false or the reading reaches
// the size the file had when it was opened, so that a file that keeps growing cannot
// hold the reader. A read error ends the reading as the end of the file does. False when
// the file cannot be opened.
bool read_regular_file_blocks(const char* path, std::span<std::uint8_t> buffer,
                              const std::function<bool(std::size_t count)>& each);

// The size of the regular file at path; 0 when there is none.
std::uint64_t regular_file_size(const char* path);

// A file written whole and then put in place of its target: it is created new beside
// the target (same folder, a name of its own) and renamed over it, so a link planted at
// the target is replaced and never followed, and a write that fails leaves the target
// as it was. A write-protected target is not replaced (a failure, as for a folder
// that cannot be written, saying why). A file still unfinished when the run ends
// goes with the run.
struct NewFile {
  std::FILE* file;   // open for writing
  std::string name;  // its name beside the target
};
[[nodiscard]] Expected<NewFile> create_beside(const char* target);
// Renames the finished file over target when whole is true and the rename works;
// otherwise removes it. True when the target now holds it.
[[nodiscard]] bool put_in_place(const std::string& new_name, const char* target, bool whole);
// Removes every file create_beside made that was never put in place.
void remove_unfinished_files();

// Removes path when it is a regular file or a link; anything else is left alone.
void remove_file(const char* path);

// Makes the folder the current directory.
[[nodiscard]] Status enter_folder(const std::string& path);
// Makes the folder and any missing folders above it.
[[nodiscard]] Status make_folders(const std::string& path);
// Copies a regular file to a new one beside the target and puts that in place when
// whole.
[[nodiscard]] Status copy_file_into_place(const std::string& from, const std::string& to);

bool is_regular_file(const std::string& path);

// The running program's file, and the folder that holds it; "" when it cannot be told.
std::string running_program_path();
std::string running_program_folder();

// Done when path can be opened for reading as a regular file; else why not (the
// system's reason, "it cannot be read" or "it is not a regular file").
[[nodiscard]] Status check_readable_file(const char* path);

// The folder that holds path, as a whole path from the root.
std::string whole_folder_of(const std::string& path);

// The value of an environment setting, or nullptr when it is not set.
const char* setting(const char* name);

// The user's own folder for the program's state: $XDG_STATE_HOME/kestriad, or
// ~/.local/state/kestriad. Empty when neither setting names a folder.
std::filesystem::path state_folder();

}  // namespace console
