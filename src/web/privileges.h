// A web server started as root (to listen on a low port, say) serves as `nobody`: a
// browser's input never meets a process that may do anything.
#pragma once

#include <sys/types.h>

#include "console/base/status.h"

namespace web {

struct Account {
  const char* name = "";
  uid_t uid = 0;
  gid_t gid = 0;
};

bool started_as_root();

// The account a server started as root serves as; fails when there is none but root.
console::Expected<Account> serving_account();

// Gives up root for good: the groups, the group and the user of the account. Fails when
// root cannot be given up; the server must not serve then.
console::Status become(const Account& account);

}  // namespace web
