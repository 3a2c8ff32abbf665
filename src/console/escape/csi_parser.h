// The parts of a control sequence (ESC [ ... final byte) as its bytes are read: a private
// marker, the parameters, intermediate bytes and the final byte. The ANSI driver and the
// key decoder both collect their sequences here; which bytes each lets into a sequence,
// and what a sequence then means, their own state tables decide.
#pragma once

#include <array>
#include <cstdint>

namespace console {

class CsiParser {
 public:
  // Extra parameters are read and dropped, and values saturate, so no input can
  // overflow; nothing beyond these limits means anything on an 80 x 25 screen or as a key.
  static constexpr int max_parameters = 16;
  static constexpr int max_value = 9999;

  CsiParser() { values_.fill(missing); }

  void start() { *this = CsiParser{}; }
  void digit(std::uint8_t byte);         // '0'..'9'
  void separator();                      // ';'
  void sub_separator();                  // ':'
  void marker(std::uint8_t byte);        // '<' '=' '>' '?': private only before anything else
  void intermediate(std::uint8_t byte);  // 0x20..0x2F
  void finish(std::uint8_t final_byte);

  // Parameters read, at least one (perhaps missing) once the sequence has begun, at most
  // max_parameters; overflowed() tells when more were given.
  int count() const { return count_; }
  bool overflowed() const { return overflowed_; }
  // Parameter i as given, or the fallback when it is missing or beyond count().
  int value_or(int i, int fallback) const;
  std::uint8_t private_marker() const { return private_marker_; }
  std::uint8_t final_byte() const { return final_byte_; }
  // Nothing between ESC [ and the final byte.
  bool empty() const { return !begun_; }
  // No private marker, no marker later on, no sub-parameters and no intermediates.
  bool plain() const {
    return private_marker_ == 0 && !misplaced_marker_ && !sub_parameters_ && !intermediates_;
  }

 private:
  static constexpr int missing = -1;

  std::array<int, max_parameters> values_{};
  int count_ = 1;
  bool overflowed_ = false;
  bool begun_ = false;  // a digit, separator or marker has been read
  std::uint8_t private_marker_ = 0;
  bool misplaced_marker_ = false;  // a marker after the sequence has begun
  bool sub_parameters_ = false;    // ':' inside a parameter
  bool intermediates_ = false;     // bytes 0x20..0x2F before the final byte
  std::uint8_t final_byte_ = 0;
};

}  // namespace console
