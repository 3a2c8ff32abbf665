// Door mode start-up: the drop file, the caller's connection and limits, the node's
// own folder, and the printer left to the sysop.
#include "program/door.h"

#include <unistd.h>

#include <variant>

#include "console/backend.h"
#include "console/door_backend.h"
#include "console/drop_file.h"
#include "console/node_folder.h"
#include "console/printer.h"
#include "console/shell_text.h"

namespace program {
namespace {

constexpr double ms_per_minute = 60'000;
constexpr int busy_node_status = 2;

void serve(const console::DoorConnection& connection, const console::DoorLimits& limits, bool ansi,
           int node) {
  static console::DoorBackend door(connection, limits);
  if (!ansi) {
    door.refuse(
        "Kestriad is a full-screen guide in ANSI colour; please set your terminal "
        "to ANSI and choose it again.",
        0);
  }
  if (const std::string why = console::enter_node_folder(node); !why.empty()) {
    console::complain_to_shell("kestriad: " + why + "\n");
    door.refuse("Kestriad cannot open on this node just now; please try again later.",
                busy_node_status);
  }
  // The printer is the sysop's: only a printer set for the door explicitly prints.
  console::set_printer_only_when_set(true);
  console::install_backend(&door);
}

}  // namespace

std::string start_door(const DoorOptions& options) {
  console::DoorLimits limits;
  if (options.idle_minutes > 0) {
    limits.idle_ms = static_cast<std::uint64_t>(options.idle_minutes * ms_per_minute);
  }
  if (options.stdio) {
    serve({STDIN_FILENO, STDOUT_FILENO, false}, limits, true, options.node);
    return "";
  }
  const auto read = console::read_drop_file(options.drop_file.c_str());
  if (const auto* error = std::get_if<console::DropFileError>(&read)) return error->message;
  const console::DropFile& drop = std::get<console::DropFile>(read);
  if (drop.connection == console::ConnectionType::local) return "";
  limits.time_ms = static_cast<std::uint64_t>(drop.minutes_left * ms_per_minute);
  const bool telnet = drop.connection == console::ConnectionType::telnet;
  serve({drop.handle, drop.handle, telnet}, limits, drop.emulation != 0, drop.node);
  return "";
}

}  // namespace program
