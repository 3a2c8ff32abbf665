// The unpack command: the data file read line by line as pack writes it, each section
// to its source, then the folder packed again and compared with the file.
#include "unpack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/base/format.h"
#include "features/articles/sections.h"
#include "pack.h"
#include "section_kinds.h"

namespace kestriad_dat {
namespace {

constexpr char ctrl_z = 0x1A;

std::string at_line(std::size_t line, std::string_view why) {
  return console::format("%d: %s", static_cast<long long>(line), why);
}

// A key that a source's file name gives back: what pack takes, and no "/" or "." (a
// file name's key ends at its first dot).
bool key_has_a_file_name(std::string_view key) {
  return !key.empty() && key_problem(std::string(key)).empty() &&
         key.find_first_of("/.") == std::string_view::npos;
}

std::string system_reason() {
  return std::strerror(errno);
}

bool folder_is_empty(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_empty(folder, error) && !error;
}

}  // namespace

Unpacked unpack_data_file(std::string_view bytes) {
  Unpacked result;
  const std::size_t stop = bytes.find(ctrl_z);
  const std::string_view text = bytes.substr(0, stop);

  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos || to == from || text[to - 1] != '\r') {
      result.error = at_line(lines.size() + 1, "a line that does not end in CR LF");
      return result;
    }
    lines.push_back(text.substr(from, to - 1 - from));
    from = to + 1;
  }
  if (lines.empty()) {
    result.error = "no checksum line";
    return result;
  }

  std::string order = "# The sections in the order pack takes them.\n";
  std::set<std::string> keys;
  for (std::size_t n = 1; n < lines.size();) {
    const std::string_view start = lines[n];
    const std::string_view key =
        start.starts_with(articles::start_marker) ? start.substr(2) : std::string_view();
    if (!key_has_a_file_name(key)) {
      result.error = at_line(n + 1, "not a start line \"@!KEY\" that pack writes for a source");
      return result;
    }
    if (!keys.insert(std::string(key)).second) {
      result.error = at_line(n + 1, "a second section of the key \"" + tools::escaped(key) +
                                        "\": a folder holds one source a key");
      return result;
    }
    std::string body;
    std::size_t end = n + 1;
    for (; end < lines.size() && lines[end] != articles::end_marker; ++end) {
      if (lines[end].find('\r') != std::string_view::npos) {
        result.error = at_line(end + 1, "a CR byte inside a line, which pack drops");
        return result;
      }
      body += std::string(lines[end]) + "\n";
    }
    if (end == lines.size()) {
      result.error = at_line(n + 1, "a section with no end line \"@END\"");
      return result;
    }
    const std::string name = std::string(key) + (is_typed_key(key) ? ".ans" : ".txt");
    result.files.push_back({name, std::move(body)});
    order += name + "\n";
    n = end + 1;
  }
  if (stop != std::string_view::npos) {
    result.files.push_back({tail_file_name, std::string(bytes.substr(stop + 1))});
    order += std::string(tail_word) + tail_file_name + "\n";
  }
  result.files.push_back({order_list_name, order});
  return result;
}

std::string write_unpacked(const Unpacked& unpacked, const std::string& folder, bool force,
                           std::string_view original) {
  namespace fs = std::filesystem;
  const fs::path target(folder);
  struct stat status {};
  const bool exists = ::lstat(folder.c_str(), &status) == 0;
  if (exists && !S_ISDIR(status.st_mode)) return folder + " is not a directory";
  const bool empty = !exists || folder_is_empty(target);
  if (!empty && !force) return folder + " is not empty (--force writes into it)";

  // Everything is written and checked in a new folder beside the target first.
  std::string staging = tools::temporary_beside(folder);
  if (::mkdtemp(staging.data()) == nullptr) {
    return "cannot make a folder beside " + folder + ": " + system_reason();
  }
  tools::note_made_folder(staging);
  std::error_code ignored;
  const auto give_up = [&](std::string why) {
    fs::remove_all(staging, ignored);  // the tool's own new folder
    tools::forget_made_folder(staging);
    return why;
  };
  for (const UnpackedFile& file : unpacked.files) {
    const std::string path = (fs::path(staging) / file.name).string();
    if (std::string why = tools::replace_file(path, file.bytes); !why.empty()) {
      return give_up("cannot write " + path + ": " + why);
    }
  }
  std::string error;
  const PackList list = read_order_list(staging, error);
  const std::string repacked_path = (fs::path(staging) / ".repacked").string();
  if (error.empty()) {
    const PackResult packed = pack_sources(list, repacked_path);
    error = packed.error;
  }
  if (error.empty()) {
    std::string why;
    const std::optional<std::string> repacked = tools::read_regular_file(repacked_path, why);
    if (!repacked || *repacked != original) {
      error = "pack would not give back the same bytes";
    }
  }
  ::unlink(repacked_path.c_str());
  if (!error.empty()) return give_up(error);

  if (empty) {
    // rename() puts a folder in the place of a missing or empty one.
    if (::rename(staging.c_str(), folder.c_str()) != 0) {
      return give_up("cannot rename " + staging + " to " + folder + ": " + system_reason());
    }
    tools::forget_made_folder(staging);
    return {};
  }
  // Every place is looked at before any file moves, so a refusal leaves the folder as it
  // was.
  for (const UnpackedFile& file : unpacked.files) {
    const fs::path to = target / file.name;
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
      return give_up(to.string() + " is a directory");
    }
  }
  for (const UnpackedFile& file : unpacked.files) {
    const fs::path from = fs::path(staging) / file.name;
    const fs::path to = target / file.name;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return give_up("cannot rename " + from.string() + " to " + to.string() + ": " +
                     system_reason());
    }
  }
  fs::remove(staging, ignored);
  tools::forget_made_folder(staging);
  return {};
}

}  // namespace kestriad_dat
