// Reading "[ADDR:]PORT".
#include "web/listen_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace web {

// Splits at the last colon, so "[::1]:80" gives the host "::1" and port 80, while a plain "80"
// keeps the default host. An unbracketed "::1" splits into ":" and "1" and is refused as an
// address.
console::Expected<ListenAddress> parse_listen_address(std::string_view text) {
  ListenAddress address;
  std::string_view port = text;
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    port = text.substr(colon + 1);
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) host = host.substr(1, host.size() - 2);
    address.host = std::string(host);
    unsigned char bytes[sizeof(in6_addr)];
    const int family = bracketed ? AF_INET6 : AF_INET;
    // inet_pton accepts literals only and looks up no names; the bytes it fills in are not used.
    if (inet_pton(family, address.host.c_str(), bytes) != 1) {
      return console::Failure{
          "--web wants an IP address such as 127.0.0.1, 0.0.0.0 or [::1] "
          "before the port, not '" +
          std::string(text.substr(0, colon)) + "'"};
    }
  }
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first character that is not a digit, so "80x" fails on stop, and
  // "70000" parses but fails the range check.
  if (port.empty() || error != std::errc{} || stop != port.data() + port.size() || value > 65535) {
    return console::Failure{"--web wants a port from 0 to 65535, not '" + std::string(port) + "'"};
  }
  address.port = static_cast<unsigned short>(value);
  return address;
}

}  // namespace web
