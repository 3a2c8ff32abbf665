// Prints screens the program shows, as text, for the test that compares the published
// pages with them. It runs in a folder holding KESTRIAD.DAT and bbs.dat:
//   program_screens paged KEY   each page of the pager (rows 1 to 23), paging down with
//                               the program's own keys until it beeps at the last page
//   program_screens typed KEY   the screen the type command leaves, as a menu types it
//   program_screens card N      the detail card (rows 9 to 15) of board N of the result
//                               browser after a search that asks for nothing
// Each screen is followed by a line holding only a form feed.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>
#include <string>

#include "console/backends/headless_backend.h"
#include "console/commands.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "console/screen/screen_text.h"
#include "features/articles/pager.h"
#include "features/articles/sections.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/match.h"
#include "features/search/search_options.h"

namespace {

void print_rows(int first, int last) {
  std::istringstream text(
      console::screen_as_text(console::screen(), console::GlyphSet::unicode, std::nullopt));
  std::string line;
  for (int row = 1; row <= last && std::getline(text, line); ++row) {
    if (row >= first) std::printf("%s\n", line.c_str());
  }
  std::printf("\f\n");
}

void pages(console::HeadlessBackend& backend, const char* key) {
  int bells_at_press = 0;
  backend.on_idle = [&] {
    if (backend.bells() > bells_at_press) {
      backend.press(console::keys::escape);
      return;
    }
    print_rows(1, static_cast<int>(articles::article_page_lines));
    bells_at_press = backend.bells();
    backend.press(console::keys::page_down);
  };
  if (articles::page_section(key).fatal()) std::exit(1);
}

// Board n is reached as a user reaches it: a page down for each full page before it,
// then down to its row, and Enter. The card waits for a key while it stands.
void card(console::HeadlessBackend& backend, int n) {
  constexpr int page_rows = 19;
  std::deque<std::uint16_t> keys((n - 1) / page_rows, console::keys::page_down);
  keys.insert(keys.end(), (n - 1) % page_rows, console::keys::down);
  keys.push_back(console::keys::enter);
  bool shown = false;
  backend.on_idle = [&] {
    if (!keys.empty()) {
      backend.press(keys.front());
      keys.pop_front();
      return;
    }
    if (!shown) print_rows(9, 15);
    shown = true;
    backend.press(console::keys::escape);
  };
  search::fill_software_names();
  search::search_options = search::any_board;
  search::run_match();
  search::browse_results();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind != "paged" && kind != "typed" && kind != "card") {
    std::fprintf(stderr, "usage: program_screens paged|typed KEY | card N\n");
    return 2;
  }
  console::HeadlessBackend backend;
  console::install_backend(&backend);
  console::reset_console();
  if (kind == "typed") {
    console::run_command("ansi");
    console::clear_screen();
    if (articles::type_section(argv[2]).fatal()) return 1;
    print_rows(1, console::screen_rows);
  } else if (kind == "paged") {
    pages(backend, argv[2]);
  } else {
    card(backend, std::stoi(argv[2]));
  }
  return 0;
}
