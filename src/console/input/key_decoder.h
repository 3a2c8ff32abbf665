// Bytes from a terminal's keyboard to BIOS key words. Pure: the bytes come in with the
// time they were read, so tests feed it byte strings and a clock of their own. Knows the
// forms of xterm (CSI and SS3, with modifier parameters), VTE, tmux, GNU screen, rxvt
// and the Linux console; an escape sequence it does not know is swallowed whole, and ESC
// before any other byte is the Escape key and then that byte's key.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "console/escape/csi_parser.h"

namespace console {

// How long a lone ESC waits for the rest of a sequence: 25 ms (or the given fallback),
// or the user's ESCDELAY (milliseconds) when it holds a number.
constexpr int default_escape_delay_ms = 25;
int escape_delay_from(const char* setting, int fallback = default_escape_delay_ms);

// At most this many keys wait, as in the PC's keyboard buffer; a key typed into a full
// buffer is dropped, so a burst of keys during busy work cannot queue up minutes of
// refusals.
constexpr std::size_t key_buffer_size = 15;

class KeyDecoder {
 public:
  explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms)
      : escape_delay_ms_(escape_delay_ms) {}

  // Bytes read at now_ms. A sequence left unfinished longer than the escape delay
  // before them is settled first, as if they had come after it.
  void feed(std::string_view bytes, std::uint64_t now_ms);
  // Bytes that end on a key's last byte, as a browser's message of keys does: a lone ESC
  // at their end is the Escape key at once, with no wait for a sequence's rest.
  void feed_whole_keys(std::string_view bytes, std::uint64_t now_ms);
  // No byte came up to now_ms: an ESC waiting out its delay becomes the Escape key, an
  // unfinished sequence or character is dropped.
  void expire(std::uint64_t now_ms);
  // Milliseconds until expire() would settle what is pending; -1 when nothing is.
  int ms_until_expiry(std::uint64_t now_ms) const;

  bool has_key() const { return !keys_.empty(); }
  std::uint16_t take_key();  // the oldest decoded key; has_key() must hold

  // The decoder's states and what a byte makes it do, for its state tables.
  enum class State : std::uint8_t {
    ground,
    escape,
    csi_entry,
    csi,
    ss3,
    linux_function,
    utf8,
    mouse,
  };
  enum class Action : std::uint8_t {
    none,
    again,  // the byte is read once more, in the state that follows
    character,
    enter,
    backspace,
    utf8_start,
    utf8_continue,
    escape_key,
    escape_then_byte,
    start,
    digit,
    separator,
    sub_separator,
    marker,
    intermediate,
    finish_csi,
    finish_ss3,
    linux_key,
    mouse_byte,
  };

 private:
  void next_byte(std::uint8_t byte);
  void utf8_continue(std::uint8_t byte);
  void finish_csi(std::uint8_t final_byte);
  void finish_ss3(std::uint8_t final_byte);
  void drop_keys_beyond_buffer();
  // What is pending is settled now: an ESC becomes the Escape key, an unfinished
  // sequence or character is dropped.
  void settle();

  int escape_delay_ms_;
  State state_ = State::ground;
  std::uint64_t last_byte_ms_ = 0;
  CsiParser sequence_;
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  int mouse_bytes_left_ = 0;
  std::deque<std::uint16_t> keys_;
};

}  // namespace console
