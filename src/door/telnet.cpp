// The caller's input filter and the telnet output escaping.
#include "door/telnet.h"

namespace door {
namespace {

constexpr std::uint8_t iac = 255;
constexpr std::uint8_t sb = 250;  // subnegotiation begins
constexpr std::uint8_t se = 240;  // subnegotiation ends
// WILL, WONT, DO and DONT carry one option byte after them.
constexpr std::uint8_t first_option_verb = 251;

}  // namespace

void TelnetFilter::data_byte(std::uint8_t byte, std::string& keys) {
  const bool after_cr = after_cr_;
  after_cr_ = byte == '\r';
  if (after_cr && byte == '\n') return;
  // The NUL of CR NUL is part of the Enter; telnet's NUL anywhere else does nothing.
  if (byte == '\0' && (after_cr || telnet_)) return;
  keys += static_cast<char>(byte);
}

std::string TelnetFilter::take(std::string_view bytes) {
  std::string keys;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::data:
        if (byte == iac && telnet_) {
          state_ = State::command;
        } else {
          data_byte(byte, keys);
        }
        break;
      case State::command:
        if (byte == iac) {
          state_ = State::data;
          data_byte(byte, keys);
        } else if (byte == sb) {
          state_ = State::subnegotiation;
        } else if (byte >= first_option_verb) {
          state_ = State::option;
        } else {
          state_ = State::data;  // NOP, GA, AYT and the like stand alone
        }
        break;
      case State::option:
        state_ = State::data;
        break;
      case State::subnegotiation:
        if (byte == iac) state_ = State::subnegotiation_command;
        break;
      case State::subnegotiation_command:
        // IAC SE ends it; IAC IAC is a data byte inside it; nothing else may stand there.
        state_ = byte == se ? State::data : State::subnegotiation;
        break;
    }
  }
  return keys;
}

std::string telnet_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (static_cast<std::uint8_t>(c) == iac) out += c;
  }
  return out;
}

}  // namespace door
