// The screen that the headless backend shows after a script of keys, as the web page's
// tests read a tab: the 25 rows in UTF-8, each cell's glyph as the local terminal shows
// it, each cell's colours as two hex digits (foreground, background), and whether the
// cursor shows.
// Usage: headless_rows SAMPLE_DIR KEY...   (KEY: a character, or a browser key name
// such as Enter, Escape, ArrowDown, PageDown, F2)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "console/input/keys.h"
#include "console/screen/glyphs.h"
#include "program/startup.h"
#include "services/run_flags.h"

namespace {

namespace keys = console::keys;
namespace fs = std::filesystem;

struct NamedKey {
  std::string_view name;
  std::uint16_t key;
};

constexpr NamedKey named_keys[] = {
    {"Enter", keys::enter},        {"Escape", keys::escape},  {"ArrowUp", keys::up},
    {"ArrowDown", keys::down},     {"ArrowLeft", keys::left}, {"ArrowRight", keys::right},
    {"Home", keys::home},          {"End", keys::end},        {"PageUp", keys::page_up},
    {"PageDown", keys::page_down}, {"Insert", keys::insert},  {"Delete", keys::del},
};

std::uint16_t key_named(std::string_view name) {
  for (const NamedKey& named : named_keys)
    if (named.name == name) return named.key;
  if (name.size() == 1) return keys::for_character(name[0]);
  for (int n = 1; n <= 10; ++n)
    if (name == "F" + std::to_string(n)) return keys::function_key(n);
  std::fprintf(stderr, "headless_rows: no key named '%.*s'\n", static_cast<int>(name.size()),
               name.data());
  std::exit(2);
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

void print_screen(const console::Screen& screen) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string rows, colours;
  for (int row = 1; row <= console::screen_rows; ++row) {
    std::string text, cells;
    for (int column = 1; column <= console::screen_columns; ++column) {
      const console::Cell cell = screen.at(column, row);
      console::glyphs::append_utf8(text, console::glyphs::unicode_of(cell.glyph));
      cells += hex[console::foreground_of(cell.attribute)];
      cells += hex[console::background_of(cell.attribute)];
    }
    rows += (row > 1 ? ",\n  " : "") + json_string(text);
    colours += (row > 1 ? ",\n  " : "") + json_string(cells);
  }
  std::printf("{\"rows\": [\n  %s],\n \"colours\": [\n  %s],\n \"cursor\": \"%s\"}\n", rows.c_str(),
              colours.c_str(),
              screen.cursor_shape == console::CursorShape::normal ? "normal" : "hidden");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: headless_rows SAMPLE_DIR KEY...\n", stderr);
    return 2;
  }
  const fs::path sample = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / ("kestriad-rows-" + std::to_string(getpid()));
  fs::create_directories(work);
  for (const char* name : {"KESTRIAD.DAT", "bbs.dat"}) fs::copy_file(sample / name, work / name);
  fs::current_path(work);
  unsetenv("KESTRIAD");

  console::HeadlessBackend log;
  console::reset_console();
  services::reset_run_flags();
  console::install_backend(&log);
  for (int i = 2; i < argc; ++i) log.press_after(100, key_named(argv[i]));
  char name[] = "kestriad";
  char* arguments[] = {name, nullptr};
  int status = 0;
  try {
    program::program_main(1, arguments);
  } catch (const console::ScriptEnded&) {
    // The screen as the program waits for the key after the script's last.
    print_screen(console::screen());
  } catch (const console::ProgramExit& end) {
    std::fprintf(stderr, "headless_rows: the program ended (status %d) before its keys did\n",
                 end.status);
    status = 1;
  }
  console::install_backend(nullptr);
  fs::current_path(sample);
  fs::remove_all(work);
  return status;
}
