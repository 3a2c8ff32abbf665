// Start-up, options, help screen and shutdown.
#include "program/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/base/ascii_case.h"
#include "console/console.h"
#include "console/files/file_system.h"
#include "console/files/shell_output.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "features/search/bbs_record.h"
#include "program/door.h"
#include "program/intro.h"
#include "program/menu_loop.h"
#include "program/options.h"
#include "program/sample_folder.h"
#include "program/web.h"
#include "services/colour_codes.h"
#include "services/header_notice.h"
#include "services/run_flags.h"

namespace program {

using services::debug_mode;
using services::sound_on;
using services::unload_driver;

namespace {

// The whole argument is the switch, letter case aside.
bool is_switch(const char* argument, const char* name) {
  return console::same_ignoring_ascii_case(argument, name);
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
  for (const SwitchHelp& entry : switch_help) {
    services::show_colour_text(console::format("|13%-11s-  |14%s\n\r", entry.name, entry.text));
  }
  console::exit_program(0);
}

[[noreturn]] void refuse(const std::string& message) {
  console::complain_to_shell("kestriad: " + message + "\nTry 'kestriad --help'.\n");
  console::exit_program(2);
}

// What the shell user's options ask for before the run itself: a text to show and the
// end, or the folder to work in. Nothing of the run starts when they cannot be followed.
void follow_shell_options(const ShellOptions& options, std::optional<door::DoorBackend>& door) {
  if (!options.outcome) refuse(options.outcome.why());
  if (options.help || options.version) {
    if (!console::print_for_shell(options.help ? usage_text() : version_text())) {
      console::complain_to_shell("kestriad: cannot write to standard output\n");
      console::exit_program(2);
    }
    console::exit_program(0);
  }
  for (const std::string& folder : options.directories) {
    const console::Status entered = console::enter_folder(folder);
    if (!entered) refuse("cannot work in '" + folder + "': " + entered.why());
  }
  if (options.sample) {
    const console::Status entered = enter_sample_folder();
    if (!entered) refuse("cannot start the sample run: " + entered.why());
  }
  // A door reads the data of the folder chosen above, and so starts after it; so do the
  // web server's doors. A drop file it cannot use is the BBS's to mend, not the command
  // line's.
  if (options.web.wanted()) start_web(options);
  if (options.door.wanted()) {
    if (const console::Status started = start_door(options.door, door); !started) {
      console::complain_to_shell("kestriad: " + started.why() + "\n");
      console::exit_program(2);
    }
  }
}

bool data_missing_at_start = false;

}  // namespace

void tell_of_missing_data() {
  if (!data_missing_at_start) return;
  // Looked for again, in case the file came while the run went on.
  const std::string path = articles::data_file_path(articles::data_file_name);
  const console::Status readable = console::check_readable_file(path.c_str());
  if (readable) return;
  console::complain_to_shell(
      std::string("kestriad: cannot open ") + articles::data_file_name + " in " +
      console::whole_folder_of(path) + " (" + readable.why() +
      "); 'kestriad --sample' runs on the sample data, 'kestriad -C DIR' in the folder DIR "
      "that holds the data files\n");
}

void program_main(int argc, char** argv) {
  const ShellOptions options = read_shell_options(argc, argv);
  // The caller's connection in a door's run; the run never returns from here.
  std::optional<door::DoorBackend> door;
  follow_shell_options(options, door);
  apply_environment();
  console::set_break_check(false);
  for (const char* argument : options.switch_arguments) {
    if (is_switch(argument, "/?")) show_help();
    if (is_switch(argument, "/S")) unload_driver = 0;
    // The help screen offers /Q, so the switch does what it promises there too.
    if (is_switch(argument, "/Q")) sound_on = 0;
  }
  services::fill_header_notice();
  search::fill_software_names();
  data_missing_at_start =
      !console::check_readable_file(articles::data_file_path(articles::data_file_name).c_str())
           .ok();
  if (debug_mode == 0) show_intro();
  end_if_fatal(articles::load_article_index());
  menu_loop();
  end_program();
}

void end_if_fatal(const articles::DataFileStatus& status) {
  if (!status.fatal()) return;
  if (!status.message().empty()) console::write_stdout(status.message());
  console::exit_program(status.exit_status());
}

void end_program() {
  console::set_cursor_shape(console::CursorShape::normal);
  if (debug_mode == 0) show_closing();
  console::remove_file(articles::scratch_file_name);
  console::exit_program(0);
}

}  // namespace program
