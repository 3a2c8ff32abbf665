// Dropping root for nobody.
#include "web/privileges.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/base/format.h"

namespace web {

// Tells whether the process holds root, as its effective or its real user, picks the account to
// serve as, and switches to it for good.
bool started_as_root() {
  return ::geteuid() == 0 || ::getuid() == 0;
}

console::Expected<Account> serving_account() {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) {
    return console::Failure{"started as root, and there is no user 'nobody' to serve as"};
  }
  return Account{"nobody", nobody->pw_uid, nobody->pw_gid};
}

console::Status become(const Account& account) {
  // The user goes last: once it is no longer root, the process could not change its groups.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(account.gid, account.gid, account.gid) != 0 ||
      ::setresuid(account.uid, account.uid, account.uid) != 0) {
    return console::Failure{console::format("cannot give up root: %s", std::strerror(errno))};
  }
  // Make sure there is no way back.
  if (::setuid(0) == 0) return console::Failure{"root could be taken back after giving it up"};
  return {};
}

}  // namespace web
