// A door node's own folder, so that callers on different nodes never share the files
// the program writes (temp.002, results.txt, debug.dat): nodes/N/ under the state
// folder, held locked for as long as the door runs.
#pragma once

#include "console/base/outcome.h"

namespace door {

// Creates and locks the folder of this node, reads the data files from the current
// directory from now on, and makes the node's folder the current directory. Fails with
// what went wrong as one line for the sysop (without the program's name). A node
// already held by another door is refused, never shared.
console::Status enter_node_folder(int node);

}  // namespace door
