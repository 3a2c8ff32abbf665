// A web server started as root (to listen on a low port, say) serves as `nobody`: a
// browser's input never meets a process that may do anything.
#pragma once

#include "console/base/outcome.h"

namespace web {

// Gives up root for good, when it is held: the groups, the group and the user of
// `nobody`. Fails when root cannot be given up; the server must not serve then. Says on
// standard error which user it serves as.
console::Status leave_root();

}  // namespace web
