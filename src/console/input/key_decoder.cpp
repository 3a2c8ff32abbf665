// The key decoder: a table of states and byte ranges like the ANSI driver's, over the
// same control-sequence collector, with tables of the final bytes and numbers that
// name keys, and the BIOS words of each key with its modifiers.
#include "console/input/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "console/escape/byte_states.h"
#include "console/input/keys.h"
#include "console/screen/glyphs.h"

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

// A key sequence has at most a number and a modifier; xterm's longest has four parts.
constexpr int max_key_parameters = 4;

using State = KeyDecoder::State;
using Action = KeyDecoder::Action;
using Row = Transition<Action, State>;

constexpr Row ground_table[] = {
    {0x00, 0x09, Action::character, State::ground},
    {0x0A, 0x0A, Action::enter, State::ground},
    {0x0B, 0x0C, Action::character, State::ground},
    {0x0D, 0x0D, Action::enter, State::ground},
    {0x0E, 0x1A, Action::character, State::ground},
    {0x1B, 0x1B, Action::none, State::escape},
    {0x1C, 0x7E, Action::character, State::ground},
    {0x7F, 0x7F, Action::backspace, State::ground},
    // 0x80..0xC1 and 0xF5..0xFF cannot start a UTF-8 character: dropped.
    {0x80, 0xC1, Action::none, State::ground},
    {0xC2, 0xF4, Action::utf8_start, State::utf8},
    {0xF5, 0xFF, Action::none, State::ground},
};

// The program has no Alt keys: ESC and a byte that starts no sequence, read together
// (type-ahead), are Escape and then that byte's own key.
constexpr Row escape_table[] = {
    {0x00, 0x1A, Action::escape_then_byte, State::ground},
    {0x1B, 0x1B, Action::escape_key, State::escape},  // the second ESC waits in turn
    {0x1C, 0x4E, Action::escape_then_byte, State::ground},
    {0x4F, 0x4F, Action::start, State::ss3},
    {0x50, 0x5A, Action::escape_then_byte, State::ground},
    {0x5B, 0x5B, Action::start, State::csi_entry},
    {0x5C, 0xFF, Action::escape_then_byte, State::ground},
};

// ESC [ [ is the Linux console's function key; anything else is read as the sequence.
constexpr Row csi_entry_table[] = {
    {0x00, 0x5A, Action::again, State::csi},
    {0x5B, 0x5B, Action::none, State::linux_function},
    {0x5C, 0xFF, Action::again, State::csi},
};

// A byte that belongs to no sequence drops what was read so far and stands itself.
constexpr Row csi_table[] = {
    {0x00, 0x1F, Action::again, State::ground},
    {0x20, 0x23, Action::intermediate, State::csi},
    {0x24, 0x24, Action::finish_csi, State::ground},  // '$' ends rxvt's shifted keys
    {0x25, 0x2F, Action::intermediate, State::csi},
    {0x30, 0x39, Action::digit, State::csi},
    {0x3A, 0x3A, Action::sub_separator, State::csi},
    {0x3B, 0x3B, Action::separator, State::csi},
    {0x3C, 0x3F, Action::marker, State::csi},
    {0x40, 0x7E, Action::finish_csi, State::ground},
    {0x7F, 0xFF, Action::again, State::ground},
};

constexpr Row ss3_table[] = {
    {0x00, 0x2F, Action::again, State::ground},
    {0x30, 0x39, Action::digit, State::ss3},  // ESC O 5 P: an older xterm's Ctrl+F1
    {0x3A, 0x3F, Action::again, State::ground},
    {0x40, 0x7E, Action::finish_ss3, State::ground},
    {0x7F, 0xFF, Action::again, State::ground},
};

// ESC [ [ A..E: F1..F5 on the Linux console.
constexpr Row linux_function_table[] = {
    {0x00, 0x1F, Action::again, State::ground},     {0x20, 0x40, Action::none, State::ground},
    {0x41, 0x45, Action::linux_key, State::ground}, {0x46, 0x7E, Action::none, State::ground},
    {0x7F, 0xFF, Action::again, State::ground},
};

// A broken character is dropped, and the byte that broke it stands.
constexpr Row utf8_table[] = {
    {0x00, 0x7F, Action::again, State::ground},
    {0x80, 0xBF, Action::utf8_continue, State::utf8},
    {0xC0, 0xFF, Action::again, State::ground},
};

// An old-style mouse report, ESC [ M and three bytes of button and position, whatever
// they are, is swallowed whole.
constexpr Row mouse_table[] = {
    {0x00, 0xFF, Action::mouse_byte, State::mouse},
};
constexpr int mouse_report_bytes = 3;

static_assert(covers_every_byte<Row>(ground_table));
static_assert(covers_every_byte<Row>(escape_table));
static_assert(covers_every_byte<Row>(csi_entry_table));
static_assert(covers_every_byte<Row>(csi_table));
static_assert(covers_every_byte<Row>(ss3_table));
static_assert(covers_every_byte<Row>(linux_function_table));
static_assert(covers_every_byte<Row>(utf8_table));
static_assert(covers_every_byte<Row>(mouse_table));

// In the order of KeyDecoder::State.
constexpr std::span<const Row> state_tables[] = {
    ground_table, escape_table,         csi_entry_table, csi_table,
    ss3_table,    linux_function_table, utf8_table,      mouse_table,
};

}  // namespace

int escape_delay_from(const char* setting, int fallback) {
  if (setting == nullptr) return fallback;
  const char* end = setting + std::strlen(setting);
  int value = 0;
  const auto [stop, error] = std::from_chars(setting, end, value);
  if (error != std::errc{} || stop != end || setting == end || value < 0) return fallback;
  return std::min(value, 10000);
}

void KeyDecoder::feed(std::string_view bytes, std::uint64_t now_ms) {
  if (bytes.empty()) return;
  expire(now_ms);
  for (char c : bytes) next_byte(static_cast<std::uint8_t>(c));
  last_byte_ms_ = now_ms;
  drop_keys_beyond_buffer();
}

void KeyDecoder::feed_whole_keys(std::string_view bytes, std::uint64_t now_ms) {
  feed(bytes, now_ms);
  settle();
}

void KeyDecoder::expire(std::uint64_t now_ms) {
  if (state_ == State::ground || ms_until_expiry(now_ms) > 0) return;
  settle();
}

void KeyDecoder::settle() {
  if (state_ == State::escape) keys_.push_back(keys::escape);
  state_ = State::ground;
  drop_keys_beyond_buffer();
}

void KeyDecoder::drop_keys_beyond_buffer() {
  // Keys only join at the back, so the newest beyond the buffer are the ones typed into
  // it while it was full.
  while (keys_.size() > key_buffer_size) keys_.pop_back();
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
  const Row& row = row_for(state_tables[static_cast<std::size_t>(state_)], byte);
  state_ = row.next;
  switch (row.action) {
    case Action::none:
      break;
    case Action::again:
      next_byte(byte);
      break;
    case Action::character:
      keys_.push_back(keys::for_character(static_cast<char>(byte)));
      break;
    case Action::enter:
      keys_.push_back(keys::enter);
      break;
    case Action::backspace:
      keys_.push_back(keys::backspace);
      break;
    case Action::utf8_start:
      continuation_left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
      code_point_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
      break;
    case Action::utf8_continue:
      utf8_continue(byte);
      break;
    case Action::escape_key:
      keys_.push_back(keys::escape);
      break;
    case Action::escape_then_byte:
      keys_.push_back(keys::escape);
      next_byte(byte);
      break;
    case Action::start:
      sequence_.start();
      break;
    case Action::digit:
      sequence_.digit(byte);
      break;
    case Action::separator:
      sequence_.separator();
      break;
    case Action::sub_separator:
      sequence_.sub_separator();
      break;
    case Action::marker:
      sequence_.marker(byte);
      break;
    case Action::intermediate:
      sequence_.intermediate(byte);
      break;
    case Action::finish_csi:
      sequence_.finish(byte);
      if (byte == 'M' && sequence_.empty()) {
        state_ = State::mouse;
        mouse_bytes_left_ = mouse_report_bytes;
      } else if (sequence_.plain() && sequence_.count() <= max_key_parameters) {
        finish_csi(byte);
      }
      break;
    case Action::mouse_byte:
      if (--mouse_bytes_left_ == 0) state_ = State::ground;
      break;
    case Action::finish_ss3:
      finish_ss3(byte);
      break;
    case Action::linux_key:
      keys_.push_back(function_key(byte - 'A' + 1).plain);
      break;
  }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte) {
  const int first = sequence_.value_or(0, 0);
  const int second = sequence_.value_or(1, 0);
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

void KeyDecoder::finish_ss3(std::uint8_t final_byte) {
  const int modifier_parameter = sequence_.value_or(0, 0);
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

void KeyDecoder::utf8_continue(std::uint8_t byte) {
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--continuation_left_ > 0) return;
  state_ = State::ground;
  if (const int value = glyphs::cp437_of(code_point_); value >= 0) {
    keys_.push_back(keys::for_character(static_cast<char>(value)));
  }
}

}  // namespace console
