// The key decoder: a small state machine over the bytes, with tables of the final bytes
// and numbers that name keys, and the BIOS words of each key with its modifiers.
#include "console/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "console/glyphs.h"
#include "console/keys.h"

namespace console {
namespace {

enum class Modifier { none, shift, ctrl, alt };

// What the BIOS gives for a key alone and with Shift, Ctrl or Alt held.
struct KeyWords {
  std::uint16_t plain, shift, ctrl, alt;
  std::uint16_t with(Modifier modifier) const {
    switch (modifier) {
      case Modifier::shift:
        return shift;
      case Modifier::ctrl:
        return ctrl;
      case Modifier::alt:
        return alt;
      case Modifier::none:
        break;
    }
    return plain;
  }
};

// A named key's words, from the one table of their scan codes.
constexpr KeyWords words_of(keys::Named key) {
  const keys::Scans& scans = keys::scans_of(key);
  return {keys::extended(scans.plain), keys::extended(scans.shift), keys::extended(scans.ctrl),
          keys::extended(scans.alt)};
}
constexpr KeyWords function_key(int n) {
  return words_of(static_cast<keys::Named>(static_cast<int>(keys::Named::f1) + n - 1));
}

constexpr KeyWords home = words_of(keys::Named::home);
constexpr KeyWords up = words_of(keys::Named::up);
constexpr KeyWords page_up = words_of(keys::Named::page_up);
constexpr KeyWords left = words_of(keys::Named::left);
constexpr KeyWords right = words_of(keys::Named::right);
constexpr KeyWords end = words_of(keys::Named::end);
constexpr KeyWords down = words_of(keys::Named::down);
constexpr KeyWords page_down = words_of(keys::Named::page_down);
constexpr KeyWords insert = words_of(keys::Named::insert);
constexpr KeyWords del = words_of(keys::Named::del);

// Final bytes that name a key after CSI and after SS3 alike (ESC [ A, ESC O A, ESC [ 1;5 A).
struct FinalKey {
  std::uint8_t final_byte;
  KeyWords key;
};
constexpr FinalKey cursor_finals[] = {
    {'A', up},
    {'B', down},
    {'C', right},
    {'D', left},
    {'F', end},
    {'H', home},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
};
// rxvt: Shift+arrow as ESC [ a..d, Ctrl+arrow as ESC O a..d.
constexpr FinalKey rxvt_arrow_finals[] = {{'a', up}, {'b', down}, {'c', right}, {'d', left}};

// The numbers of ESC [ n ~ (VT220, xterm, VTE, tmux, screen, the Linux console, rxvt).
struct NumberKey {
  int number;
  KeyWords key;
};
constexpr NumberKey tilde_numbers[] = {
    {1, home},
    {2, insert},
    {3, del},
    {4, end},
    {5, page_up},
    {6, page_down},
    {7, home},
    {8, end},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, function_key(11)},
    {24, function_key(12)},
};

// The keypad in application mode sends ESC O j..y for these characters.
constexpr std::string_view keypad_characters = "*+,-./0123456789";

// Control bytes that are no Ctrl-letter: Ctrl-@ (also Ctrl-Space), Ctrl-\ ] ^ _.
struct ControlKey {
  std::uint8_t byte;
  std::uint16_t key;
};
constexpr ControlKey other_controls[] = {
    {0x00, keys::extended(0x03)},       {0x1C, keys::key_word(0x2B, 0x1C)},
    {0x1D, keys::key_word(0x1B, 0x1D)}, {0x1E, keys::key_word(0x07, 0x1E)},
    {0x1F, keys::key_word(0x0C, 0x1F)},
};

const FinalKey* find_final(std::span<const FinalKey> table, std::uint8_t final_byte) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const FinalKey& k) { return k.final_byte == final_byte; });
  return it == table.end() ? nullptr : &*it;
}

// xterm's modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl (8 Meta).
Modifier xterm_modifier(int parameter) {
  if (parameter < 2) return Modifier::none;
  const int bits = parameter - 1;
  if (bits & 4) return Modifier::ctrl;
  if (bits & 2) return Modifier::alt;
  if (bits & 1) return Modifier::shift;
  return Modifier::none;
}

constexpr int parameter_limit = 9999;

}  // namespace

int escape_delay_from(const char* setting) {
  if (setting == nullptr) return default_escape_delay_ms;
  const char* end = setting + std::strlen(setting);
  int value = 0;
  const auto [stop, error] = std::from_chars(setting, end, value);
  if (error != std::errc{} || stop != end || setting == end || value < 0)
    return default_escape_delay_ms;
  return std::min(value, 10000);
}

void KeyDecoder::feed(std::string_view bytes, std::uint64_t now_ms) {
  if (bytes.empty()) return;
  expire(now_ms);
  for (char c : bytes) next_byte(static_cast<std::uint8_t>(c));
  last_byte_ms_ = now_ms;
}

void KeyDecoder::expire(std::uint64_t now_ms) {
  if (state_ == State::ground || ms_until_expiry(now_ms) > 0) return;
  if (state_ == State::escape) keys_.push_back(keys::escape);
  state_ = State::ground;
}

int KeyDecoder::ms_until_expiry(std::uint64_t now_ms) const {
  if (state_ == State::ground) return -1;
  const std::uint64_t due = last_byte_ms_ + static_cast<std::uint64_t>(escape_delay_ms_);
  return due > now_ms ? static_cast<int>(due - now_ms) : 0;
}

std::uint16_t KeyDecoder::take_key() {
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::next_byte(std::uint8_t byte) {
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::escape:
      escape(byte);
      break;
    case State::csi:
      csi(byte);
      break;
    case State::ss3:
      ss3(byte);
      break;
    case State::linux_function:
      // ESC [ [ A..E: F1..F5 on the Linux console.
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        keys_.push_back(function_key(byte - 'A' + 1).plain);
      } else if (byte < 0x20 || byte > 0x7E) {
        ground(byte);
      }
      break;
    case State::utf8:
      utf8(byte);
      break;
  }
}

void KeyDecoder::start_sequence(State state) {
  state_ = state;
  parameter_count_ = 0;
  std::fill(std::begin(parameters_), std::end(parameters_), 0);
  unusual_ = false;
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::escape;
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(keys::enter);
  } else if (byte == 0x7F) {
    keys_.push_back(keys::backspace);
  } else if (byte < 0x80) {
    const auto* other = std::find_if(std::begin(other_controls), std::end(other_controls),
                                     [&](const ControlKey& k) { return k.byte == byte; });
    keys_.push_back(other != std::end(other_controls)
                        ? other->key
                        : keys::for_character(static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    continuation_left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    code_point_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
    state_ = State::utf8;
  }
  // Any other byte of 0x80 and above cannot start a UTF-8 character: dropped.
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[') {
    start_sequence(State::csi);
  } else if (byte == 'O') {
    start_sequence(State::ss3);
  } else if (byte == 0x1B) {
    keys_.push_back(keys::escape);  // the second ESC waits in turn
  } else if (byte >= 0x20 && byte <= 0x7E) {
    state_ = State::ground;  // ESC and a character (Alt+key): no key of ours
  } else {
    keys_.push_back(keys::escape);
    state_ = State::ground;
    ground(byte);
  }
}

void KeyDecoder::add_parameter_digit(std::uint8_t digit) {
  if (parameter_count_ == 0) parameter_count_ = 1;
  int& value = parameters_[parameter_count_ - 1];
  value = std::min(value * 10 + (digit - '0'), parameter_limit);
}

void KeyDecoder::csi(std::uint8_t byte) {
  if (byte == '[' && parameter_count_ == 0 && !unusual_) {
    state_ = State::linux_function;
  } else if (byte >= '0' && byte <= '9') {
    add_parameter_digit(byte);
  } else if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ == max_parameters) {
      unusual_ = true;
    } else {
      ++parameter_count_;
    }
  } else if (byte >= 0x3A && byte <= 0x3F) {
    unusual_ = true;  // ':' sub-parameters and the private markers < = > ?
  } else if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
    state_ = State::ground;  // '$' ends rxvt's shifted keys (ESC [ 2 $)
    if (!unusual_) finish_csi(byte);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    unusual_ = true;
  } else {
    // Not part of any sequence: what was read so far is dropped, the byte stands.
    state_ = State::ground;
    next_byte(byte);
  }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte) {
  const int first = parameter_count_ >= 1 ? parameters_[0] : 0;
  const int second = parameter_count_ >= 2 ? parameters_[1] : 0;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const auto* key = std::find_if(std::begin(tilde_numbers), std::end(tilde_numbers),
                                   [&](const NumberKey& k) { return k.number == first; });
    if (key == std::end(tilde_numbers)) return;
    // rxvt marks the modifier by the final byte: ^ Ctrl, $ Shift, @ Ctrl+Shift.
    const Modifier modifier = final_byte == '~'   ? xterm_modifier(second)
                              : final_byte == '$' ? Modifier::shift
                                                  : Modifier::ctrl;
    keys_.push_back(key->key.with(modifier));
  } else if (final_byte == 'Z') {
    keys_.push_back(keys::back_tab);
  } else if (const FinalKey* key = find_final(cursor_finals, final_byte)) {
    keys_.push_back(key->key.with(xterm_modifier(second)));
  } else if (const FinalKey* shifted = find_final(rxvt_arrow_finals, final_byte)) {
    keys_.push_back(shifted->key.with(Modifier::shift));
  }
}

void KeyDecoder::ss3(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    add_parameter_digit(byte);  // ESC O 5 P: an older xterm's Ctrl+F1
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::ground;
    finish_ss3(byte);
  } else {
    state_ = State::ground;
    next_byte(byte);
  }
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte) {
  const int modifier_parameter = parameter_count_ >= 1 ? parameters_[0] : 0;
  if (final_byte == 'M') {
    keys_.push_back(keys::enter);  // keypad Enter
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    keys_.push_back(keys::for_character(keypad_characters[final_byte - 'j']));
  } else if (const FinalKey* key = find_final(cursor_finals, final_byte)) {
    keys_.push_back(key->key.with(xterm_modifier(modifier_parameter)));
  } else if (const FinalKey* ctrl_arrow = find_final(rxvt_arrow_finals, final_byte)) {
    keys_.push_back(ctrl_arrow->key.with(Modifier::ctrl));
  }
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if (byte < 0x80 || byte > 0xBF) {
    state_ = State::ground;  // a broken character: dropped, the byte stands
    next_byte(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--continuation_left_ > 0) return;
  state_ = State::ground;
  if (const int value = glyphs::cp437_of(code_point_); value >= 0) {
    keys_.push_back(keys::for_character(static_cast<char>(value)));
  }
}

}  // namespace console
