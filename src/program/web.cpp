// Web mode start-up: the server's settings from the shell options, each tab's door
// this very program.
#include "program/web.h"

#include "console/console.h"
#include "console/files/file_system.h"
#include "console/files/shell_output.h"
#include "door/node_folder.h"
#include "web/web_server.h"

namespace program {

void start_web(const ShellOptions& options) {
  web::ServerSettings settings;
  // The options' reading has checked the address already.
  settings.listen = *web::parse_listen_address(options.web.listen);
  settings.nodes = options.web.nodes;
  settings.public_names = options.web.public_names;
  settings.door_arguments = [idle = options.door.idle_minutes](int node) {
    return browser_door_arguments(node, idle);
  };
  settings.idle_minutes = options.door.idle_minutes;
  settings.node_folder = door::node_folder;
  settings.node_in_use = door::node_in_use;
  settings.program = console::running_program_path();
  if (settings.program.empty()) {
    console::complain_to_shell("kestriad: cannot find the program's own path for the doors\n");
    console::exit_program(1);
  }
  console::exit_program(web::run_web_server(settings));
}

}  // namespace program
