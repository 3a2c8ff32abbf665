// Arbitrary bytes as the KESTRIAD setting and the command line: the first NUL-separated
// field is the setting, the others the arguments. A whole run follows (intro, Exit,
// closing) on a sound data file. Never a crash; the run always ends, never waiting for
// a key the script lacks; the run flags stay 0 or 1; a normal end leaves no temp.002.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "features/articles/sections.h"
#include "fuzz_support.h"
#include "program/options.h"
#include "program/startup.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"

namespace {

constexpr std::size_t max_arguments = 16;

std::filesystem::path scratch;

// A run this target cannot hold in its scratch folder: a door talks to a caller over
// the process's own standard input and output or a connection its drop file names (the
// door's readers have targets of their own), the web server listens on the machine's
// network until it is signalled (its requests have targets of their own), and -C to an
// existing folder would write the run's files there.
bool leaves_the_sandbox(std::vector<char*>& argv) {
  const program::ShellOptions options =
      program::read_shell_options(static_cast<int>(argv.size()) - 1, argv.data());
  std::error_code ignored;
  for (const std::string& folder : options.directories) {
    if (std::filesystem::is_directory(folder, ignored)) return true;
  }
  return options.door.wanted() || options.web.wanted();
}

bool is_flag(int value) {
  return value == 0 || value == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-startup");
  scratch = std::filesystem::current_path();
  setenv("HOME", scratch.c_str(), 1);
  setenv("XDG_STATE_HOME", scratch.c_str(), 1);
  setenv("KESTRIAD_PRINTER", "/dev/null", 1);
  // A sound data file: its first line holds the signed byte sum of the rest, less one.
  const std::string content =
      "@!QUILLFEN\n\x1b[1;33mThanks for calling\n@END\n"
      "@!ROVEN_SETUP\nFirst article\n}\n@END\n@!1\nThe article\n@END\n";
  std::int32_t sum = 0;
  for (char c : content) sum += static_cast<signed char>(c);
  const std::string file = std::to_string(sum - 1) + "\n" + content;
  fuzz_support::write_input("KESTRIAD.DAT", reinterpret_cast<const std::uint8_t*>(file.data()),
                            file.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      fields.back() += static_cast<char>(data[i]);
    } else if (fields.size() <= max_arguments) {
      fields.emplace_back();
    } else {
      break;
    }
  }
  setenv("KESTRIAD", fields[0].c_str(), 1);
  std::vector<std::string> arguments{"kestriad"};
  for (std::size_t i = 1; i < fields.size(); ++i) arguments.push_back(fields[i]);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (leaves_the_sandbox(argv)) return 0;

  fuzz_support::HeadlessConsole headless;
  services::reset_run_flags();
  services::reset_menu_state();
  services::reset_star_table();
  articles::reset_article_index();
  namespace keys = console::keys;
  // Ends the intro, goes to Exit and out, and ends the closing advertisement's prompt.
  for (std::uint16_t key :
       {keys::for_character('x'), keys::left, keys::enter, keys::for_character('x')}) {
    headless.backend.press(key);
  }
  std::filesystem::remove("temp.002");
  int status = -1;
  try {
    program::program_main(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const console::ProgramExit& end) {
    status = end.status;
  } catch (const console::ScriptEnded&) {
    std::abort();
  }
  if (!is_flag(services::debug_mode) || !is_flag(services::sound_on) ||
      !is_flag(services::unload_driver)) {
    std::abort();
  }
  if (status == 0 && std::filesystem::exists("temp.002")) std::abort();
  // A run that moved to another folder comes back to the scratch folder for the next.
  std::filesystem::current_path(scratch);
  return 0;
}
