// Prints the screens the program shows for one section of KESTRIAD.DAT in the current
// folder, as text, for the test that compares the published pages with them:
//   pager_screens paged KEY   each page of the pager (rows 1 to 23), paging down with
//                             the program's own keys until it beeps at the last page
//   pager_screens typed KEY   the screen the type command leaves, as a menu types it
// Each screen is followed by a line holding only a form feed.
#include <cstdio>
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

namespace {

void print_screen(int rows) {
  std::istringstream text(
      console::screen_as_text(console::screen(), console::GlyphSet::unicode, std::nullopt));
  std::string line;
  for (int row = 1; row <= rows && std::getline(text, line); ++row)
    std::printf("%s\n", line.c_str());
  std::printf("\f\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pager_screens paged|typed KEY\n");
    return 2;
  }
  const std::string kind = argv[1];
  console::HeadlessBackend backend;
  console::install_backend(&backend);
  console::reset_console();
  if (kind == "typed") {
    console::run_command("ansi");
    console::clear_screen();
    articles::type_section(argv[2]);
    print_screen(console::screen_rows);
    return 0;
  }
  int bells_at_press = 0;
  backend.on_idle = [&] {
    if (backend.bells() > bells_at_press) {
      backend.press(console::keys::escape);
      return;
    }
    print_screen(static_cast<int>(articles::article_page_lines));
    bells_at_press = backend.bells();
    backend.press(console::keys::page_down);
  };
  articles::page_section(argv[2]);
  return 0;
}
