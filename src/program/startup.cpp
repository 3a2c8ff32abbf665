// Start-up, options, help screen and shutdown.
#include "program/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/file_system.h"
#include "features/articles/sections.h"
#include "features/search/bbs_record.h"
#include "program/intro.h"
#include "program/menu_loop.h"
#include "services/colour_codes.h"
#include "services/header_notice.h"
#include "services/run_flags.h"

namespace program {

using services::debug_mode;
using services::sound_on;
using services::unload_driver;

namespace {

// Whole-argument comparison where only A-Z and a-z count as equal.
bool is_switch(const char* argument, const char* name) {
  for (; *argument && *name; ++argument, ++name) {
    char a = *argument;
    char b = *name;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return *argument == '\0' && *name == '\0';
}

void apply_environment() {
  const char* value = console::setting("KESTRIAD");
  if (value == nullptr) return;
  if (std::strstr(value, "DEBUG")) debug_mode = 1;
  if (std::strstr(value, "/S")) unload_driver = 0;
  if (std::strstr(value, "/Q")) sound_on = 0;
}

[[noreturn]] void show_help() {
  console::clear_screen();
  services::show_colour_text("|11Valid Command-Line parameters for Kestriad\n\r\n\r");
  services::show_colour_text("|13/?         -  |14Show this help screen.\n\r");
  services::show_colour_text("|13/Q         -  |14Quiet mode - turn off all sound.\n\r");
  services::show_colour_text("|13/S         -  |14Don't unload the ansi driver on exit.\n\r");
  console::exit_program(0);
}

}  // namespace

void program_main(int argc, char** argv) {
  apply_environment();
  console::set_break_check(false);
  for (int i = 1; i < argc; ++i) {
    if (is_switch(argv[i], "/?")) show_help();
    if (is_switch(argv[i], "/S")) unload_driver = 0;
    // The help screen offers /Q, so the switch does what it promises there too.
    if (is_switch(argv[i], "/Q")) sound_on = 0;
  }
  services::fill_header_notice();
  search::fill_software_names();
  if (debug_mode == 0) show_intro();
  articles::load_article_index();
  menu_loop();
  end_program();
}

void end_program() {
  console::set_cursor_shape(console::CursorShape::normal);
  if (debug_mode == 0) show_closing();
  console::remove_file(articles::scratch_file_name);
  console::exit_program(0);
}

}  // namespace program
