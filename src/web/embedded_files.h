// The page's fixed files as the build embedded them (cmake/web_assets.cmake), each
// under its name in src/web/assets, and gzip-compressed under that name and ".gz".
#pragma once

#include <cstddef>
#include <string_view>

namespace web {

struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};

extern const EmbeddedFile embedded_files[];
extern const std::size_t embedded_file_count;

}  // namespace web
