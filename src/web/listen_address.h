// Where the web server listens: "[ADDR:]PORT", the address an IP literal (IPv6 in
// brackets) and 127.0.0.1 unless given, so that only this machine sees the guide until
// its owner says otherwise. Port 0 takes any free port.
#pragma once

#include <string>
#include <string_view>

#include "console/base/status.h"

namespace web {

struct ListenAddress {
  std::string host = "127.0.0.1";  // without brackets
  unsigned short port = 0;
};

console::Expected<ListenAddress> parse_listen_address(std::string_view text);

}  // namespace web
