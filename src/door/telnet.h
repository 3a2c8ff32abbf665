// What a door reads from and sends to a caller's connection besides the screen: telnet,
// when the connection is a telnet socket, and Enter as the caller's side sends it. On
// a socket the BBS handed over, the BBS has negotiated the options already, so the door
// only keeps the protocol out of the key stream and out of the way of its own bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// Input. Telnet: commands (IAC and the byte or option after it) and subnegotiations
// (IAC SB ... IAC SE) are removed and IAC IAC is one 0xFF byte; on a plain connection
// (a pipe, a terminal) every byte is data. Either way an Enter sent as CR LF or CR NUL
// is the one CR the key decoder reads as Enter, and a telnet NUL of its own is no key.
// Keeps its state between reads, since a network may split any of these anywhere.
class TelnetFilter {
 public:
  explicit TelnetFilter(bool telnet) : telnet_(telnet) {}
  std::string take(std::string_view bytes);

 private:
  enum class State { data, command, option, subnegotiation, subnegotiation_command };
  void data_byte(std::uint8_t byte, std::string& keys);

  bool telnet_;
  State state_ = State::data;
  bool after_cr_ = false;
};

// Output: a 0xFF byte of the text is sent as IAC IAC, so the caller sees the byte.
std::string telnet_escaped(std::string_view text);

// What a door that answers a telnet caller itself (no BBS before it) sends first: the
// server echoes (IAC WILL ECHO) and sends no go-ahead (IAC WILL SUPPRESS-GO-AHEAD), so
// the caller's telnet leaves line mode and local echo and sends each key as typed.
constexpr std::string_view character_mode_request = "\xFF\xFB\x01\xFF\xFB\x03";

}  // namespace door
