// The table of the page's paths, their types and their bytes.
#include "web/assets.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "console/base/format.h"
#include "web/embedded_files.h"
#include "web/theme.h"

namespace web {
namespace {

// Maps a fixed set of request paths to bytes built into the program or, for the theme, to a script
// generated at first use. The first find_asset call builds the whole table, tags included, and
// later calls only look paths up in it. The table holds views of the embedded bytes and of the
// theme string, so both have to outlive it. The busy texts stand apart from the table, though the
// busy page links to two of its paths.
struct Route {
  std::string_view path;
  std::string_view file;  // in src/web/assets; empty for the colour theme
  std::string_view content_type;
};

constexpr Route routes[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript; charset=utf-8"},
    {"/spoken.js", "spoken.js", "text/javascript; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/theme.js", "", "text/javascript; charset=utf-8"},
    {"/xterm.js", "xterm/xterm.js", "text/javascript; charset=utf-8"},
    {"/xterm.css", "xterm/xterm.css", "text/css; charset=utf-8"},
    {"/xterm-licence.txt", "xterm/LICENSE", "text/plain; charset=utf-8"},
    {"/favicon.svg", "favicon.svg", "image/svg+xml"},
    // Asked for by clients that never read the page's own icon link.
    {"/favicon.ico", "favicon.svg", "image/svg+xml"},
};

std::string_view embedded(std::string_view name) {
  const std::span files(embedded_files, embedded_file_count);
  const auto it = std::find_if(files.begin(), files.end(),
                               [&](const EmbeddedFile& file) { return file.name == name; });
  // A name that is not embedded gives an empty view, which is how a file without a ".gz" twin ends
  // up with an empty gzip_body.
  return it == files.end() ? std::string_view() : it->bytes;
}

// FNV-1a over the bytes: an entity tag only has to change when they do.
std::string etag_of(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash; the
    // product wraps at 64 bits, as the hash expects.
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
  std::string tag = "\"";
  // Takes four bits at a time from the top, so that every tag has 16 digits, leading zeros
  // included.
  for (int shift = 60; shift >= 0; shift -= 4) tag += "0123456789abcdef"[(hash >> shift) & 0xf];
  return tag + "\"";
}

const std::map<std::string_view, Asset>& asset_table() {
  // Declared before the table, whose builder reads it, and static because the entry for the theme
  // keeps a view of this string.
  static const std::string theme = theme_script();
  static const std::map<std::string_view, Asset> table = [] {
    std::map<std::string_view, Asset> built;
    for (const Route& route : routes) {
      const std::string_view body = route.file.empty() ? theme : embedded(route.file);
      const std::string_view gzip =
          route.file.empty() ? std::string_view() : embedded(std::string(route.file) + ".gz");
      // The tag is taken from the plain body even when a compressed form exists; reply_for derives
      // the other tag from it.
      built[route.path] = {route.content_type, body, gzip, etag_of(body)};
    }
    return built;
  }();
  return table;
}

}  // namespace

const Asset* find_asset(std::string_view target) {
  // Without a '?' find gives npos and substr keeps the whole target; "/page.css?v=2" is looked up
  // as "/page.css".
  const std::string_view path = target.substr(0, target.find('?'));
  const auto& table = asset_table();
  const auto it = table.find(path);
  // The table is static and does not change once built, so the pointer stays good after the call.
  return it == table.end() ? nullptr : &it->second;
}

std::string busy_text(int nodes) {
  if (nodes == 1) return "The one node is busy, try again in a while.";
  return console::format("All %d nodes are busy, try again in a while.", nodes);
}

// The text goes into the markup unescaped, which holds as long as busy_text yields only fixed
// words and a number.
std::string busy_page(int nodes) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Kestriad: all nodes busy</title><link rel=\"icon\" href=\"/favicon.svg\" "
         "type=\"image/svg+xml\"><link rel=\"stylesheet\" href=\"/page.css\">"
         "</head>\n<body><main><h1 class=\"busy\">Kestriad</h1>\n<p id=\"busy\" role=\"alert\">" +
         busy_text(nodes) + "</p></main></body></html>\n";
}

}  // namespace web
