// The first and the last screens of a run: the intro's colour animation and the
// closing advertisement with the animated rights line.
#include "program/intro.h"

#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "program/startup.h"
#include "services/keyboard.h"
#include "services/run_flags.h"
#include "services/stars.h"

namespace program {
namespace {

constexpr int intro_line_length = 71;
constexpr char welcome_line[] =
    "Welcome to Kestriad version 1.0 by Corvid Lane Software. Happy calling!";
constexpr char latest_version_line[] =
    "Get the latest version from The Heron Roost BBS, (216) 555-0148, 24 hrs";
constexpr char distribute_line[] =
    "Please distribute this program!  Call and support our advertisers!     ";
// The animation walks the welcome line's positions through all three lines.
static_assert(sizeof welcome_line - 1 == intro_line_length);
static_assert(sizeof latest_version_line - 1 == intro_line_length);
static_assert(sizeof distribute_line - 1 == intro_line_length);

constexpr int closing_line_length = 74;
constexpr char closing_line[80] =
    "Kestriad 1.0 (c) 1996 Corvid Lane Software.  All rights reserved.  Thanks!";
static_assert(std::char_traits<char>::length(closing_line) == closing_line_length);

void put_at(int column, int row, char c) {
  console::move_cursor(column, row);
  console::put_char(c);
}

// Rows 7 and 8 grow from the left while row 10 grows from the right, in step.
void intro_pass(int colour) {
  for (int i = 0; i < intro_line_length; ++i) {
    console::set_text_colour(colour);
    put_at(3 + i, 7, welcome_line[i]);
    put_at(3 + i, 8, latest_version_line[i]);
    put_at(73 - i, 10, distribute_line[intro_line_length - 1 - i]);
    console::pause_ms(8);
  }
}

}  // namespace

void show_intro() {
  console::run_command("ansi");
  // No colour is set before this, so the screen clears in the console's own colours.
  console::clear_screen();
  end_if_fatal(articles::verify_data_file());
  services::make_star_table();
  console::set_cursor_shape(console::CursorShape::normal);
  // The key test stands between passes only: a key ends the intro once its pass is done.
  for (int colour = 1; !console::key_waiting(); colour = colour == 15 ? 1 : colour + 1) {
    intro_pass(colour);
  }
  console::read_char();
  console::write_stdout("\n\r\n\r");
}

void show_closing() {
  console::clear_screen();
  end_if_fatal(articles::type_section("QUILLFEN"));
  services::wait_key_prompt();
  if (services::unload_driver != 0) console::run_command("ansi /u");
  console::clear_screen();
  console::write_stdout("\n\r");
  console::set_text_colour(7);
  console::print_text("%s", closing_line);
  for (int i = 0; i < closing_line_length; ++i) {
    console::move_cursor(i + 1, 2);
    console::set_text_colour(1);
    console::put_char(closing_line[i]);
    console::pause_ms(8);
  }
}

}  // namespace program
