// Door mode start-up: the drop file, the caller's connection and limits, the node's
// own folder, and the printer left to the sysop.
#include "program/door.h"

#include "console/backends/backend.h"
#include "console/files/printer.h"
#include "console/files/shell_output.h"
#include "door/drop_file.h"
#include "door/node_folder.h"

namespace program {
namespace {

constexpr double ms_per_minute = 60'000;
constexpr int busy_node_status = 2;

void serve(std::optional<door::DoorBackend>& door, const door::DoorConnection& connection,
           const door::DoorLimits& limits, bool ansi, int node) {
  door.emplace(connection, limits);
  if (!ansi) {
    door->refuse(
        "Kestriad is a full-screen guide in ANSI colour; please set your terminal "
        "to ANSI and choose it again.",
        0);
  }
  if (const console::Status entered = door::enter_node_folder(node); !entered) {
    console::complain_to_shell("kestriad: " + entered.why() + "\n");
    door->refuse("Kestriad cannot open on this node just now; please try again later.",
                 busy_node_status);
  }
  // The printer is the sysop's: only a printer set for the door explicitly prints.
  console::set_printer_only_when_set(true);
  console::install_backend(&*door);
}

}  // namespace

console::Status start_door(const DoorOptions& options, std::optional<door::DoorBackend>& door) {
  door::DoorLimits limits;
  if (options.idle_minutes > 0) {
    limits.idle_ms = static_cast<std::uint64_t>(options.idle_minutes * ms_per_minute);
  }
  if (options.stdio) {
    serve(door, door::standard_connection(options.browser), limits, true, options.node);
    return {};
  }
  const console::Expected<door::DropFile> drop = door::read_drop_file(options.drop_file.c_str());
  if (!drop) return drop.status();
  if (drop->connection == door::ConnectionType::local) return {};
  limits.time_ms = static_cast<std::uint64_t>(drop->minutes_left * ms_per_minute);
  const bool telnet = drop->connection == door::ConnectionType::telnet;
  serve(door, {drop->handle, drop->handle, telnet}, limits, drop->emulation != 0, drop->node);
  return {};
}

}  // namespace program
