// Matching a Host field against the server's own names.
#include "web/allowed_hosts.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "console/base/ascii_case.h"

namespace web {
namespace {

// Splits host text into a name and an optional port with one parser, used for the request, for the
// configured names and for checking a configured name, so that all read brackets and ports alike.
// A request passes when it gives the reached address or localhost with the listening port, or when
// it matches a public name. Names compare without regard to ASCII case, and text that does not
// parse matches nothing.
struct HostAndPort {
  std::string_view name;  // an IPv6 address without its brackets
  std::optional<unsigned short> port;
};

// "name", "name:port", "[v6]" or "[v6]:port"; nothing for what is none of these.
std::optional<HostAndPort> split_host(std::string_view text) {
  HostAndPort result;
  std::string_view rest;
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    result.name = text.substr(1, close - 1);
    rest = text.substr(close + 1);
  } else {
    // The first colon ends an unbracketed name, so a bare 2001:db8::1 leaves ":db8::1" as its port
    // and is refused below.
    const auto colon = text.find(':');
    result.name = text.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
  }
  if (result.name.empty()) return std::nullopt;
  if (rest.empty()) return result;
  if (!rest.starts_with(':') || rest.size() == 1) return std::nullopt;
  unsigned value = 0;
  const char* end = rest.data() + rest.size();
  const auto [stop, error] = std::from_chars(rest.data() + 1, end, value);
  // from_chars stops at the first character that is no digit, so ":80a" fails on stop, ":"
  // followed by letters on error, and ":70000" on the range.
  if (error != std::errc{} || stop != end || value > 65535) return std::nullopt;
  result.port = static_cast<unsigned short>(value);
  return result;
}

bool name_character(char c, bool bracketed) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || (bracketed && c == ':');
}

}  // namespace

console::Status check_public_name(std::string_view name) {
  const auto split = split_host(name);
  const bool bracketed = name.starts_with('[');
  // split_host takes any characters in a name, so they are checked here; a colon passes only when
  // the name came in brackets.
  if (split &&
      std::ranges::all_of(split->name, [&](char c) { return name_character(c, bracketed); })) {
    return {};
  }
  return console::Failure{
      "--public-name wants a host name such as guide.example.org, with "
      ":PORT or without, not '" +
      std::string(name) + "'"};
}

bool AllowedHosts::allows(std::string_view host, std::string_view local_address) const {
  const auto asked = split_host(host);
  if (!asked) return false;
  // A browser leaves out the scheme's own port.
  const unsigned short asked_port = asked->port.value_or(80);
  if (asked_port == port && (console::same_ignoring_ascii_case(asked->name, local_address) ||
                             console::same_ignoring_ascii_case(asked->name, "localhost"))) {
    return true;
  }
  for (const std::string& name : public_names) {
    const auto allowed = split_host(name);
    // A public name without a port matches whatever port was asked. The listening port plays no
    // part here, as a proxy in front may be reached on another.
    if (allowed && console::same_ignoring_ascii_case(asked->name, allowed->name) &&
        (!allowed->port || allowed->port == asked->port)) {
      return true;
    }
  }
  return false;
}

}  // namespace web
