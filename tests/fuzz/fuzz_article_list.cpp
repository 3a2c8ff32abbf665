// Arbitrary bytes as the article data file behind the article list: its titles drawn,
// moved over, their articles paged and left. Never a crash; Escape always leaves the
// list in the main menu's state; and no title, however odd, draws outside the list's
// pull-down: left of it and below it the backdrop and bar stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "features/articles/article_list.h"
#include "features/articles/sections.h"
#include "fuzz_support.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"

namespace {

// The list's frame starts 20 columns right of a menu's, in column 40; its bottom row is
// the fifth after the last title.
constexpr int list_left_column = 40;
constexpr int rows_below_titles = 5;

console::Screen backdrop() {
  console::reset_console();
  services::draw_stars();
  services::draw_menu_bar();
  return console::screen();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-article-list");
  setenv("KESTRIAD_PRINTER", "/dev/null", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("KESTRIAD.DAT", data, size);

  fuzz_support::HeadlessConsole headless;
  services::reset_run_flags();
  services::reset_menu_state();
  services::make_star_table();
  const console::Screen expected = backdrop();

  console::reset_console();
  if (articles::load_article_index().fatal()) std::abort();
  namespace keys = console::keys;
  // With titles: two articles paged and left; without: Escape at the sixth key.
  for (std::uint16_t key : {keys::down, keys::down, keys::up, keys::enter, keys::end, keys::escape,
                            keys::down, keys::space, keys::escape, keys::escape}) {
    headless.backend.press(key);
  }
  try {
    if (articles::article_list_menu().fatal()) std::abort();
  } catch (const console::ScriptEnded&) {
    std::abort();  // Escape did not leave the list
  }
  if (services::pulldown_offset != 0 || services::current_menu != 1) std::abort();

  const int last_list_row = articles::article_count + rows_below_titles;
  const console::Screen& shown = console::screen();
  for (int row = 1; row <= console::screen_rows; ++row) {
    for (int column = 1; column <= console::screen_columns; ++column) {
      if (row <= last_list_row && column >= list_left_column) continue;
      if (shown.at(column, row) != expected.at(column, row)) std::abort();
    }
  }
  return 0;
}
