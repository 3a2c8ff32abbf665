// A door node's own folder, so that callers on different nodes never share the files
// the program writes (temp.002, results.txt, debug.dat): nodes/N/ under the state
// folder, held locked for as long as the door runs.
#pragma once

#include <filesystem>

#include "console/base/status.h"

namespace door {

// The folder of this node; empty when there is no state folder (neither HOME nor
// XDG_STATE_HOME is set).
std::filesystem::path node_folder(int node);

// Whether a door holds this node now (its folder is locked), as a BBS sees a busy line.
// The answer is for this moment only: the lock is not kept.
bool node_in_use(int node);

// Creates and locks the folder of this node, reads the data files from the current
// directory from now on, and makes the node's folder the current directory. Fails with
// what went wrong as one line for the sysop (without the program's name). A node
// already held by another door is refused, never shared.
console::Status enter_node_folder(int node);

}  // namespace door
