// Taking an article data file apart into the folder pack builds it from: a source per
// section and an order.list, such that pack of the folder gives back the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestriad_dat {

struct UnpackedFile {
  std::string name;  // inside the folder
  std::string bytes;
};

struct Unpacked {
  std::string error;  // "LINE: why" or "why" when the file cannot be taken apart
  std::vector<UnpackedFile> files;
};

// The sources (KEY.ans for typed sections, KEY.txt for the rest), the bytes after a
// Ctrl-Z if any, and order.list, for the bytes of a data file. Refuses a file pack
// could not write: lines without CR LF, text outside a section, a key no file name
// can give, two sections of one key.
Unpacked unpack_data_file(std::string_view bytes);

constexpr const char* tail_file_name = "after-ctrl-z.bin";

// Writes the files into folder, which must be missing or empty unless force is set,
// and checks that pack of the result gives back original. Empty on success.
std::string write_unpacked(const Unpacked& unpacked, const std::string& folder, bool force,
                           std::string_view original);

}  // namespace kestriad_dat
