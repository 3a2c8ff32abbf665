// Just enough telnet for a door on a caller's socket: the BBS has negotiated the
// options already, so the door only keeps the protocol out of the key stream and out
// of the way of its own bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// Input: commands (IAC and the byte or option after it) and subnegotiations (IAC SB ...
// IAC SE) are removed, IAC IAC is one 0xFF byte, and an Enter sent as CR LF or CR NUL
// is the one CR the key decoder reads as Enter. Keeps its state between reads, since a
// network may split any of these anywhere.
class TelnetFilter {
 public:
  std::string take(std::string_view bytes);

 private:
  enum class State { data, command, option, subnegotiation, subnegotiation_command };
  void data_byte(std::uint8_t byte, std::string& keys);

  State state_ = State::data;
  bool after_cr_ = false;
};

// Output: a 0xFF byte of the text is sent as IAC IAC, so the caller sees the byte.
std::string telnet_escaped(std::string_view text);

}  // namespace door
