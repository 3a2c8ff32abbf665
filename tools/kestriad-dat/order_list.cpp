// The list of what pack reads: sources named on the command line, or a folder's
// order.list.
#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/format.h"
#include "pack.h"

namespace kestriad_dat {

console::Expected<PackList> read_order_list(const std::string& folder) {
  const std::string path = (std::filesystem::path(folder) / order_list_name).string();
  const console::Expected<std::string> text = tools::read_regular_file(path);
  if (!text) return console::Failure{"cannot read " + tools::escaped(path) + ": " + text.why()};
  return order_list_from_text(folder, *text);
}

console::Expected<PackList> order_list_from_text(const std::string& folder, std::string_view text) {
  PackList list;
  const std::string path = (std::filesystem::path(folder) / order_list_name).string();
  const auto refuse = [&](std::size_t number, const std::string& why) {
    return console::Failure{
        console::format("%s:%d: %s", tools::escaped(path), static_cast<long long>(number), why)};
  };
  std::optional<std::string> start;  // a "start" line waiting for its source
  std::size_t number = 0;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    std::string line(text.substr(from, to - from));
    from = to + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.starts_with('#')) continue;
    // A file name ends at a NUL for the system: the rest would be lost without a word.
    if (line.find('\0') != std::string::npos) return refuse(number, "a NUL byte in a name");
    std::string_view name = line;
    // A source's key holds no blank, so none of these words begins a source's line.
    enum class Role { section, text, start, tail } role = Role::section;
    for (const auto& [word, named] :
         {std::pair{text_word, Role::text}, std::pair{start_word, Role::start},
          std::pair{tail_word, Role::tail}}) {
      if (name.starts_with(word)) {
        role = named;
        name.remove_prefix(word.size());
        break;
      }
    }
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute() ||
        std::find(relative.begin(), relative.end(), "..") != relative.end()) {
      return refuse(number, "\"" + tools::escaped(line) + "\" is no file name inside the folder");
    }
    std::string inside = (std::filesystem::path(folder) / relative).string();
    if (role == Role::tail) {
      if (list.tail) return refuse(number, "a second tail line");
      list.tail = std::move(inside);
    } else if (start && role != Role::section) {
      return refuse(number, "a start line with no source after it");
    } else if (role == Role::start) {
      start = std::move(inside);
    } else {
      const auto kind = role == Role::text ? PackPart::Kind::text : PackPart::Kind::section;
      list.parts.push_back({kind, std::move(inside), std::exchange(start, std::nullopt)});
    }
  }
  if (start) return refuse(number, "a start line with no source after it");
  return list;
}

}  // namespace kestriad_dat
