// Door mode: Kestriad started by a BBS for one of its callers, over the caller's
// connection, with the local program's screens, keys and files.
#pragma once

#include <optional>

#include "console/base/status.h"
#include "door/door_backend.h"
#include "program/options.h"

namespace program {

// Puts the door backend on the caller's connection in place of the terminal, with the
// caller's limits, in the node's own folder, the printer left to the sysop; the run
// then goes on as the local one. The backend is made in door, which the caller keeps
// for the rest of the run. A drop file of a local connection (the sysop at the
// console) changes nothing. Fails with why the door cannot start (a bad drop file), a
// line for the sysop's shell. A caller the door cannot serve is told and the run ends.
console::Status start_door(const DoorOptions& options, std::optional<door::DoorBackend>& door);

}  // namespace program
