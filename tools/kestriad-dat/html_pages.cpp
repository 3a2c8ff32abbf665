// The published pages. Every screen is drawn by the program's own code into its screen
// model and written out cell by cell: a paged section by the pager's page drawing, a
// page for each screen of 23 lines; a typed section by the type command through the
// ANSI driver onto a cleared screen, as the menus type it.
#include "html_pages.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "common/files.h"
#include "common/html.h"
#include "common/leaving.h"
#include "console/commands.h"
#include "console/console.h"
#include "console/files/text_file.h"
#include "features/articles/article_format.h"
#include "features/articles/pager.h"
#include "features/articles/sections.h"
#include "survey.h"

namespace kestriad_dat {
namespace {

namespace fs = std::filesystem;
using console::Failure;

// A folder of the tool's own for the scratch copy each section goes through on its way
// to the screen, as temp.002 does in the program; it goes with everything in it.
struct ScratchFolder {
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kestriad-dat-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) path.clear();
    if (!path.empty()) tools::note_made_folder(path);
  }
  ~ScratchFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    tools::forget_made_folder(path);
  }
  std::string path;
};

struct Page {
  std::string key;
  std::string file;  // the page's file name in the folder
  bool typed = false;
};

// A key names its page when it is plain letters, digits and underscores; any other key
// (a slash, a dot, a byte outside ASCII) gets a numbered name that no such key can take,
// and so does "index", whose name the index has.
std::string page_file(const std::string& key, std::size_t number) {
  const bool plain = !key.empty() && key.find_first_not_of(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "abcdefghijklmnopqrstuvwxyz"
                                         "0123456789_") == std::string::npos;
  const bool index = strcasecmp(key.c_str(), "index") == 0;
  return plain && !index ? key + ".html" : "section-" + std::to_string(number) + ".html";
}

// The body the program would copy into temp.002 for key: nothing when no start line
// holds it.
std::string section_body(const std::string& path, const std::string& key) {
  std::string body;
  console::TextReader data(path.c_str());
  if (articles::find_section(data, key)) {
    articles::read_section_body(data, articles::end_marker,
                                [&](std::string_view piece) { body += piece; });
  }
  return body;
}

std::string paged_screens(const std::string& scratch) {
  const std::vector<articles::ArticleLine> lines = articles::load_article_lines(scratch.c_str());
  std::string out;
  for (std::size_t top = 0;; top += articles::article_page_lines) {
    console::reset_console();
    articles::draw_article_page(lines, top);
    out += tools::html::screen_rows(console::screen(), 1, articles::article_page_lines);
    if (top + articles::article_page_lines >= lines.size()) break;
  }
  return out;
}

std::string typed_screen(const std::string& scratch) {
  console::reset_console();
  console::run_command("ansi");
  console::clear_screen();
  console::run_command("type " + scratch);
  std::string out = tools::html::screen_rows(console::screen(), 1, console::screen_rows);
  console::reset_console();
  return out;
}

// The title the article list shows for article number (from 1), its line end gone, as
// code page 437; nothing for a key that is no article's number.
std::string_view article_title(const std::string& key) {
  for (int i = 0; i < articles::article_count; ++i) {
    if (key != std::to_string(i + 1)) continue;
    const std::string_view title = console::field_text(articles::article_titles[i]);
    return title.substr(0, title.find('\n'));
  }
  return {};
}

// An article's page is named by its title in the article list, any other section's by
// its key.
std::string section_page(const Page& page, const std::string& screens) {
  const std::string_view title = article_title(page.key);
  const std::string name = tools::html::cp437_utf8(title.empty() ? page.key : title);
  std::string body = "<p><a href=\"index.html\">Kestriad articles</a></p>\n<h1>" +
                     tools::html::escape(name) + "</h1>\n";
  body += screens;
  return tools::html::page(name + " - Kestriad", body);
}

std::string index_page(const std::vector<Page>& pages, std::size_t articles) {
  std::string body = "<h1>Kestriad articles</h1>\n<h2>Listing of articles</h2>\n<ol>\n";
  for (std::size_t i = 0; i < articles; ++i) {
    const std::string key = std::to_string(i + 1);
    const auto page =
        std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.key == key; });
    body += "<li><a href=\"" + tools::html::escape(page->file) + "\">" +
            tools::html::cp437_text(article_title(key)) + "</a></li>\n";
  }
  body += "</ol>\n<h2>Sections</h2>\n<ul>\n";
  for (const Page& page : pages) {
    body += "<li><a href=\"" + tools::html::escape(page.file) + "\">" +
            tools::html::cp437_text(page.key) + "</a> (" + (page.typed ? "typed" : "paged") +
            ")</li>\n";
  }
  return tools::html::page("Kestriad articles", body + "</ul>\n");
}

}  // namespace

console::Expected<bool> write_html_pages(const std::string& path, const std::string& folder) {
  const Survey survey = survey_data_file(path);
  if (!survey.opened) return Failure{"cannot read " + path};
  {
    console::TextReader data(path.c_str());
    articles::read_article_index(data);
  }
  // A page for each key the file's start lines name, and for each title's article that
  // has none (the program shows it all the same, as an empty page), as a lookup finds it.
  std::vector<Page> pages;
  std::set<std::string> keys;
  const auto add = [&](const std::string& key) {
    if (!keys.insert(key).second) return;
    pages.push_back({key, page_file(key, pages.size() + 1), articles::is_typed_key(key)});
  };
  for (const SectionEntry& section : survey.sections) add(section.key);
  for (int i = 1; i <= articles::article_count; ++i) add(std::to_string(i));

  ScratchFolder scratch;
  if (scratch.path.empty()) {
    return Failure{std::string("cannot make a folder to work in: ") + std::strerror(errno)};
  }
  const std::string scratch_file = scratch.path + "/" + articles::scratch_file_name;
  std::vector<std::pair<std::string, std::string>> files;
  for (const Page& page : pages) {
    tools::heed_leaving_signal();
    if (const console::Status written =
            tools::replace_file(scratch_file, section_body(path, page.key));
        !written) {
      return Failure{"cannot write " + scratch_file + ": " + written.why()};
    }
    const std::string screens =
        page.typed ? typed_screen(scratch_file) : paged_screens(scratch_file);
    files.emplace_back(page.file, section_page(page, screens));
  }
  files.emplace_back("index.html",
                     index_page(pages, static_cast<std::size_t>(articles::article_count)));

  struct stat status {};
  const bool made = ::lstat(folder.c_str(), &status) != 0;
  if (!made && !S_ISDIR(status.st_mode)) return Failure{folder + " is not a directory"};
  if (made && (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0)) {
    return Failure{"cannot make " + folder + ": " + std::strerror(errno)};
  }
  // A folder of this run's own is taken away whole by a leaving signal until it is full.
  if (made) tools::note_made_folder(folder);
  for (const auto& [name, bytes] : files) {
    const std::string target = (fs::path(folder) / name).string();
    if (const console::Status written = tools::replace_file(target, bytes); !written) {
      return Failure{"cannot write " + target + ": " + written.why()};
    }
  }
  if (made) tools::forget_made_folder(folder);
  return survey.checksum.sound();
}

}  // namespace kestriad_dat
