// The names a request's Host may give: the address the connection came in on, localhost,
// and the public names of a reverse proxy in front. Checking the Host, and not only that
// an upgrade's Origin matches it, is what keeps another site's page out when its name
// has been made to resolve to this machine (DNS rebinding): that page's requests carry
// its own name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/base/status.h"

namespace web {

struct AllowedHosts {
  unsigned short port = 0;  // the port the server listens on
  // Given with --public-name: "NAME" for any port of it, "NAME:PORT" for that port only.
  std::vector<std::string> public_names;

  // `host` is the request's Host field; `local_address` the address (no brackets, no
  // port) that the connection reached, which for a server on 0.0.0.0 is one of the
  // machine's own.
  bool allows(std::string_view host, std::string_view local_address) const;
};

// A --public-name is a host name or address, with a port or without, as a Host field
// gives it: "guide.example.org", "guide.example.org:8443", "[2001:db8::1]".
console::Status check_public_name(std::string_view name);

}  // namespace web
