// The table of the page's paths, their types and their bytes.
#include "web/assets.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>

#include "console/base/format.h"
#include "web/embedded_files.h"
#include "web/theme.h"

namespace web {
namespace {

struct Route {
  std::string_view path;
  std::string_view file;  // in src/web/assets; empty for the colour theme
  std::string_view content_type;
};

constexpr Route routes[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/theme.js", "", "text/javascript; charset=utf-8"},
    {"/xterm.js", "xterm/xterm.js", "text/javascript; charset=utf-8"},
    {"/xterm.css", "xterm/xterm.css", "text/css; charset=utf-8"},
    {"/xterm-licence.txt", "xterm/LICENSE", "text/plain; charset=utf-8"},
};

// A linear search by exact name. A name that matches nothing gives an empty view, so a route
// naming it would still be found, with an empty body.
std::string_view embedded(std::string_view name) {
  const std::span files(embedded_files, embedded_file_count);
  const auto it = std::find_if(files.begin(), files.end(),
                               [&](const EmbeddedFile& file) { return file.name == name; });
  return it == files.end() ? std::string_view() : it->bytes;
}

// Both statics are built on the first call and live until the program ends. The theme comes first
// because the table holds only a view of its characters, which must not move or go away while the
// table is in use.
const std::map<std::string_view, Asset>& asset_table() {
  static const std::string theme = theme_script();
  static const std::map<std::string_view, Asset> table = [] {
    std::map<std::string_view, Asset> built;
    for (const Route& route : routes) {
      built[route.path] = {route.content_type, route.file.empty() ? theme : embedded(route.file)};
    }
    return built;
  }();
  return table;
}

}  // namespace

// Without a question mark find gives npos and substr keeps the whole target. "/page.js?v=2" looks
// up "/page.js", while "/page.js/" matches nothing. The pointer stays valid for the whole run,
// since the table never changes once built.
const Asset* find_asset(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  const auto& table = asset_table();
  const auto it = table.find(path);
  return it == table.end() ? nullptr : &it->second;
}

std::string busy_text(int nodes) {
  return console::format("All %d nodes are busy, try again in a while.", nodes);
}

// The text goes into the markup unescaped, which holds as long as busy_text yields no HTML special
// characters; its only variable part is a number.
std::string busy_page(int nodes) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<title>Kestriad: all nodes busy</title><link rel=\"stylesheet\" href=\"/page.css\">"
         "</head>\n<body><main><h1>Kestriad</h1>\n<p id=\"busy\" role=\"alert\">" +
         busy_text(nodes) + "</p></main></body></html>\n";
}

}  // namespace web
