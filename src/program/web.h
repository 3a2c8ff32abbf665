// Web mode: Kestriad as a small web server, each browser tab a door of its own.
#pragma once

#include "program/options.h"

namespace program {

// Serves the guide of the current folder to browsers until SIGTERM or SIGINT, then
// ends the process: status 0, or 1 when it cannot serve.
[[noreturn]] void start_web(const ShellOptions& options);

}  // namespace program
