// Door mode start-up: the door options, the drop file, the caller's connection and
// limits, the node's own folder, and the printer left to the sysop.
#include "program/door.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "console/backend.h"
#include "console/door_backend.h"
#include "console/drop_file.h"
#include "console/format.h"
#include "console/node_folder.h"
#include "console/printer.h"
#include "program/startup.h"

namespace program {
namespace {

constexpr int usage_status = 2;
constexpr int largest_node = 99999;
constexpr double longest_idle_minutes = 24 * 60;
constexpr double ms_per_minute = 60'000;

[[noreturn]] void refuse_to_start(const std::string& message) {
  std::fprintf(stderr, "kestriad: %s\n", message.c_str());
  std::exit(usage_status);
}

template <class Number>
Number number_of(const char* option, const char* text, Number low, Number high) {
  const char* end = text + std::strlen(text);
  Number value{};
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || stop != end || text == end || !(value >= low && value <= high)) {
    refuse_to_start(console::format("%s wants a number from %d to %d, not \"%s\"", option,
                                    static_cast<int>(low), static_cast<int>(high), text));
  }
  return value;
}

[[noreturn]] void serve(const console::DoorConnection& connection,
                        const console::DoorLimits& limits, bool ansi, int node, int argc,
                        char** argv) {
  static console::DoorBackend door(connection, limits);
  if (!ansi) {
    door.refuse(
        "Kestriad is a full-screen guide in ANSI colour; please set your terminal "
        "to ANSI and choose it again.",
        0);
  }
  if (const std::string failure = console::enter_node_folder(node); !failure.empty()) {
    std::fprintf(stderr, "kestriad: %s\n", failure.c_str());
    door.refuse("Kestriad cannot open on this node just now; please try again later.",
                usage_status);
  }
  // The printer is the sysop's: only a printer set for the door explicitly prints.
  console::set_printer_only_when_set(true);
  console::install_backend(&door);
  program_main(argc, argv);
}

}  // namespace

std::optional<DoorRequest> door_request(int argc, char** argv) {
  DoorRequest request;
  bool door = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) refuse_to_start(std::string(argument) + " wants a value");
      return argv[++i];
    };
    if (argument == "--door") {
      request.drop_file = value();
      door = true;
    } else if (argument == "--stdio") {
      request.stdio = true;
      door = true;
    } else if (argument == "--node") {
      request.node = number_of("--node", value(), 1, largest_node);
    } else if (argument == "--idle") {
      request.idle_minutes = number_of("--idle", value(), 0.0, longest_idle_minutes);
    }
  }
  if (!door) return std::nullopt;
  if (request.stdio && request.drop_file != nullptr) {
    refuse_to_start("--door and --stdio name two connections; give one");
  }
  return request;
}

void run_door(const DoorRequest& request, int argc, char** argv) {
  console::DoorLimits limits;
  if (request.idle_minutes > 0) {
    limits.idle_ms = static_cast<std::uint64_t>(request.idle_minutes * ms_per_minute);
  }
  if (request.stdio) {
    serve({STDIN_FILENO, STDOUT_FILENO, false}, limits, true, request.node, argc, argv);
  }
  const auto read = console::read_drop_file(request.drop_file);
  if (const auto* error = std::get_if<console::DropFileError>(&read)) {
    refuse_to_start(error->message);
  }
  const console::DropFile& drop = std::get<console::DropFile>(read);
  if (drop.connection == console::ConnectionType::local) return;
  limits.time_ms = static_cast<std::uint64_t>(drop.minutes_left) * 60'000;
  const bool telnet = drop.connection == console::ConnectionType::telnet;
  serve({drop.handle, drop.handle, telnet}, limits, drop.emulation != 0, drop.node, argc, argv);
}

}  // namespace program
