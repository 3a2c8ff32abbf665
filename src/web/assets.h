// What the server answers for a path: one of its own fixed files, or nothing. A path
// is looked up whole in a fixed table, so no part of a URL ever names a file.
#pragma once

#include <string>
#include <string_view>

namespace web {

struct Asset {
  std::string_view content_type;
  std::string_view body;
  std::string_view gzip_body;  // the same bytes gzip-compressed; empty when not made
  std::string etag;            // of body, quoted, the same for as long as the bytes are
};

// The asset of a request target (its query, if any, left aside), or nullptr.
const Asset* find_asset(std::string_view target);

// What a tab is told instead of the guide when every node is taken, as a line and as
// the page in place of the guide's.
std::string busy_text(int nodes);
std::string busy_page(int nodes);

}  // namespace web
