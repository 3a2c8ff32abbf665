// Content negotiation and conditional requests for the fixed files.
#include "web/asset_reply.h"

#include <cstdlib>

#include "console/base/ascii_case.h"

namespace web {
namespace {

// Picks the form of a file from the request's two headers, both read as comma-separated lists
// through any_item. The order in reply_for matters: the choice of gzip decides the body and the
// tag, and only that tag is then looked for in If-None-Match. The reply's body is a view of the
// asset's bytes, not a copy.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Calls each(item) for every comma-separated item of a header list, trimmed.
template <typename Each>
bool any_item(std::string_view list, Each each) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    // The first item that satisfies each ends the search; an empty item, as in "a,,b", is passed
    // on as empty text.
    if (each(trimmed(list.substr(0, comma)))) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  return any_item(accept_encoding, [](std::string_view item) {
    const auto semicolon = item.find(';');
    const std::string_view coding = trimmed(item.substr(0, semicolon));
    if (!console::same_ignoring_ascii_case(coding, "gzip") && coding != "*") return false;
    if (semicolon == std::string_view::npos) return true;
    const std::string_view parameter = trimmed(item.substr(semicolon + 1));
    if (parameter.size() < 2 || !console::same_ignoring_ascii_case(parameter.substr(0, 2), "q=")) {
      return true;
    }
    // The copy gives strtod the terminating zero that a view lacks. "q=0.5" accepts, while "q=0"
    // and a weight that is no number both yield 0 and refuse.
    return std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) > 0;
  });
}

bool etag_listed(std::string_view if_none_match, std::string_view etag) {
  return any_item(if_none_match, [etag](std::string_view item) {
    if (item.starts_with("W/")) item.remove_prefix(2);
    return item == "*" || item == etag;
  });
}

AssetReply reply_for(const Asset& asset, std::string_view accept_encoding,
                     std::string_view if_none_match) {
  AssetReply reply;
  reply.gzip = !asset.gzip_body.empty() && accepts_gzip(accept_encoding);
  reply.body = reply.gzip ? asset.gzip_body : asset.body;
  // The compressed form is other bytes, so it has a tag of its own.
  reply.etag = reply.gzip ? asset.etag.substr(0, asset.etag.size() - 1) + "-gzip\"" : asset.etag;
  // Compared with the tag of the form chosen above: a browser that holds "abc" but would now get
  // "abc-gzip" is sent the body.
  reply.not_modified = etag_listed(if_none_match, reply.etag);
  return reply;
}

}  // namespace web
