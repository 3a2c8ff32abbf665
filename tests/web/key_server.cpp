// The real web server with a stand-in for the guide behind it, for the key tests: each
// tab's door is this program again (started as the server starts every door), which
// reads the page's keys through the door backend as the guide's browser door does (whole
// keys a message, the browser's profile) and writes each BIOS key word, in hex, one a
// line, to keys.log in the server's folder, and on its screen.
// Usage: key_server [ADDR:]PORT   (serves one node, as the server serves)
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/backends/backend.h"
#include "console/console.h"
#include "door/door_backend.h"
#include "door/node_folder.h"
#include "web/web_server.h"

namespace {

[[noreturn]] void echo_keys() {
  door::DoorConnection connection{STDIN_FILENO, STDOUT_FILENO};
  connection.browser = true;
  door::DoorBackend door(connection, {});
  console::install_backend(&door);
  console::print_text("Keys:");
  for (int row = 2;; row = row % 25 + 1) {
    const std::uint16_t key = console::bios_read_key();
    std::string line;
    for (int shift = 12; shift >= 0; shift -= 4) line += "0123456789abcdef"[(key >> shift) & 0xf];
    std::FILE* log = std::fopen("keys.log", "a");
    if (log != nullptr) {
      std::fprintf(log, "%s\n", line.c_str());
      std::fclose(log);
    }
    console::move_cursor(1, row);
    console::print_text("key %s", line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--stdio") echo_keys();
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_server [ADDR:]PORT\n");
    return 2;
  }
  web::ServerSettings settings;
  const auto address = web::parse_listen_address(argv[1]);
  if (!address) return 2;
  settings.listen = *address;
  settings.nodes = 1;
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return 2;
  settings.program.assign(path, static_cast<std::size_t>(length));
  settings.door_arguments = [](int) { return std::vector<std::string>{"--stdio"}; };
  settings.node_folder = door::node_folder;
  settings.node_in_use = door::node_in_use;
  return web::run_web_server(settings);
}
