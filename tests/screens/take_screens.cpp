// Takes the README's pictures: the whole program on the headless backend, driven by
// scripted keys through the sample data, each chosen screen written as a code page 437
// ANSI file for a DOS ANSI renderer (ansilove) to draw.
// Usage: take_screens SAMPLE_DIR OUTPUT_DIR
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/input/keys.h"
#include "console/screen/palette.h"
#include "program/startup.h"
#include "services/run_flags.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;
namespace fs = std::filesystem;

struct Shot {
  const char* name;
  const char* shows;  // a text the screen must hold, so a changed script cannot go unseen
};

// The screen as a DOS ANSI file: each row placed by cursor position, an SGR at each
// colour change, then the raw code page 437 bytes.
std::string as_ansi(const console::Screen& screen) {
  std::string out = "\x1b[0m\x1b[2J";
  for (int row = 1; row <= console::screen_rows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    int last = -1;
    for (int column = 1; column <= console::screen_columns; ++column) {
      const console::Cell cell = screen.at(column, row);
      if (cell.attribute != last) {
        out += console::palette::sgr_for(cell.attribute, console::palette::ColourDepth::eight);
        last = cell.attribute;
      }
      out += static_cast<char>(cell.glyph);
    }
  }
  return out + "\x1b[0m";
}

bool holds(const console::Screen& screen, const std::string& text) {
  for (int row = 1; row <= console::screen_rows; ++row) {
    std::string line;
    for (int column = 1; column <= console::screen_columns; ++column) {
      line += static_cast<char>(screen.at(column, row).glyph);
    }
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: take_screens SAMPLE_DIR OUTPUT_DIR\n", stderr);
    return 2;
  }
  const fs::path sample = fs::absolute(argv[1]);
  const fs::path output = fs::absolute(argv[2]);
  const fs::path work =
      fs::temp_directory_path() / ("kestriad-screens-" + std::to_string(getpid()));
  fs::create_directories(output);
  fs::create_directories(work);
  for (const char* name : {"KESTRIAD.DAT", "bbs.dat"}) fs::copy_file(sample / name, work / name);
  fs::current_path(work);
  unsetenv("KESTRIAD");

  // The key script, each key named with the screen it is pressed on when that screen is
  // one of the pictures. The intro runs three seconds so its stars have come out.
  struct Step {
    std::uint16_t key;
    Shot shot;
  };
  const std::vector<Step> script = {
      {keys::for_character('x'), {"intro", "Please distribute this program!"}},
      {keys::enter, {"menu", "Complete List"}},
      {keys::escape, {"article", "ESC - exit viewer"}},
      {keys::right, {}},
      {keys::enter, {}},
      {keys::for_character('x'), {"advertisement", "Press a key"}},
      {keys::right, {}},
      {keys::right, {}},
      {keys::right, {}},
      {keys::down, {}},
      {keys::down, {}},
      {keys::down, {}},
      {keys::down, {}},
      {keys::enter, {}},
      {keys::up, {"search", "BBS Searcher v1.91"}},
      {keys::up, {}},
      {keys::enter, {}},
      {keys::enter, {"results", "PAGE-DOWN to view another page"}},
      {keys::for_character('x'), {"card", "Max Baud:"}},
      {keys::escape, {}},
  };

  testing_support::ScreenLog log;
  console::reset_console();
  services::reset_run_flags();
  console::install_backend(&log);
  log.press_after(3000, script[0].key);
  for (std::size_t i = 1; i < script.size(); ++i) log.press_after(100, script[i].key);
  char name[] = "kestriad";
  char* arguments[] = {name, nullptr};
  try {
    program::program_main(1, arguments);
  } catch (const console::ScriptEnded&) {
  } catch (const console::ProgramExit& end) {
    std::fprintf(stderr, "take_screens: the program ended (status %d) before its script did\n",
                 end.status);
    return 1;
  }
  console::install_backend(nullptr);
  fs::current_path(output);
  fs::remove_all(work);

  int status = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const Shot& shot = script[i].shot;
    if (shot.name == nullptr) continue;
    if (i >= log.at_key.size() || !holds(log.at_key[i], shot.shows)) {
      std::fprintf(stderr, "take_screens: the %s screen does not show \"%s\"\n", shot.name,
                   shot.shows);
      status = 1;
      continue;
    }
    std::ofstream(output / (std::string(shot.name) + ".ans"), std::ios::binary)
        << as_ansi(log.at_key[i]);
  }
  return status;
}
