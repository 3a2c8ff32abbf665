// Which form of a fixed file a request gets: gzip-compressed when the browser takes
// that, and only "not modified" when the browser holds these very bytes already.
#pragma once

#include <string>
#include <string_view>

#include "web/assets.h"

namespace web {

struct AssetReply {
  bool not_modified = false;
  bool gzip = false;
  std::string_view body;
  std::string etag;  // of the form sent: each form has a tag of its own
};

// Whether an Accept-Encoding header takes gzip (named, or "*", with a weight above 0).
bool accepts_gzip(std::string_view accept_encoding);
// Whether an If-None-Match header names this entity tag ("*", or a list; W/ ignored).
bool etag_listed(std::string_view if_none_match, std::string_view etag);

AssetReply reply_for(const Asset& asset, std::string_view accept_encoding,
                     std::string_view if_none_match);

}  // namespace web
