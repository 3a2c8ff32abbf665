// Dropping root for nobody.
#include "web/privileges.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/base/format.h"
#include "console/files/shell_text.h"

namespace web {

// Either a real or an effective user of 0 counts as root, since a process with one of them could
// regain the other.
console::Status leave_root() {
  if (::geteuid() != 0 && ::getuid() != 0) return {};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) {
    return console::Failure{"started as root, and there is no user 'nobody' to serve as"};
  }
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  // The user goes last: without root the process could no longer change its groups. The setres
  // calls replace the real, effective and saved ids together, leaving no saved root id to return
  // to.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0) {
    return console::Failure{console::format("cannot give up root: %s", std::strerror(errno))};
  }
  // Make sure there is no way back.
  if (::setuid(0) == 0) return console::Failure{"root could be taken back after giving it up"};
  console::complain_to_shell(
      "kestriad: started as root; serving as nobody (the node folders must be writable "
      "for nobody)\n");
  return {};
}

}  // namespace web
