// Arbitrary bytes as a folder's order.list for kestriad-dat pack, read from memory: the
// list is refused with one line saying where and why, or every part it names (a
// source, its start line, a text, the tail) is a path inside the folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "kestriad-dat/pack.h"

namespace {

const std::string folder = "sources";

bool inside_folder(const std::string& path) {
  const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(folder);
  return path.starts_with(folder + "/") && !relative.empty() && relative.is_relative() &&
         std::find(relative.begin(), relative.end(), "..") == relative.end() &&
         path.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto list = kestriad_dat::order_list_from_text(folder, text);
  if (!list) {
    const std::string& why = list.why();
    if (!why.starts_with(folder + "/order.list:") || why.find('\n') != std::string::npos) {
      std::abort();
    }
    return 0;
  }
  if (list->tail && !inside_folder(*list->tail)) std::abort();
  for (const kestriad_dat::PackPart& part : list->parts) {
    if (!inside_folder(part.path)) std::abort();
    if (part.start_path &&
        (part.kind != kestriad_dat::PackPart::Kind::section || !inside_folder(*part.start_path))) {
      std::abort();
    }
  }
  return 0;
}
