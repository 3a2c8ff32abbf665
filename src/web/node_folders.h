// The node folders of the server's doors, made ready before the server says it serves,
// so that no tab is ever served that its door cannot work for.
#pragma once

#include "console/base/status.h"
#include "web/privileges.h"
#include "web/web_server.h"

namespace web {

// Started as root: makes every node folder and gives it to the account the doors will
// run as (a folder planted as a link is refused, never followed).
console::Status hand_node_folders(const ServerSettings& settings, const Account& account);

// As the user the doors run as: every node folder made and writable, and the data
// folder (the current directory) readable. Fails with one line saying what to do.
console::Status check_node_folders(const ServerSettings& settings);

}  // namespace web
