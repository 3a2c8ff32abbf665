// Door mode: Kestriad started by a BBS for one of its callers, over the caller's
// connection, with the local program's screens, keys and files.
#pragma once

#include <string>

#include "program/options.h"

namespace program {

// Puts the door backend on the caller's connection in place of the terminal, with the
// caller's limits, in the node's own folder, the printer left to the sysop; the run
// then goes on as the local one. A drop file of a local connection (the sysop at the
// console) changes nothing. Returns why the door cannot start (a bad drop file), for
// the sysop's shell, or "". A caller the door cannot serve is told and the run ends.
std::string start_door(const DoorOptions& options);

}  // namespace program
