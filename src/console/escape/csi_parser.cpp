// The control-sequence collector shared by the ANSI driver and the key decoder.
#include "console/escape/csi_parser.h"

#include <algorithm>

namespace console {

void CsiParser::digit(std::uint8_t byte) {
  begun_ = true;
  if (overflowed_) return;
  int& value = values_[static_cast<std::size_t>(count_ - 1)];
  // The first digit replaces missing, so "25" goes from -1 to 2 to 25; the cap keeps the next
  // multiplication within int.
  value = std::min(max_value, (value == missing ? 0 : value) * 10 + (byte - '0'));
}

void CsiParser::separator() {
  begun_ = true;
  // A seventeenth parameter gets no slot; the flag makes digit drop its digits, so the sixteenth
  // keeps its value.
  if (count_ == max_parameters) {
    overflowed_ = true;
  } else if (!overflowed_) {
    ++count_;
  }
}

void CsiParser::sub_separator() {
  begun_ = true;
  sub_parameters_ = true;
}

void CsiParser::marker(std::uint8_t byte) {
  // Tested before begun_ is set below, so only a leading marker is kept.
  if (begun_) {
    misplaced_marker_ = true;
  } else {
    private_marker_ = byte;
  }
  begun_ = true;
}

void CsiParser::intermediate(std::uint8_t) {
  begun_ = true;
  intermediates_ = true;
}

void CsiParser::finish(std::uint8_t final_byte) {
  final_byte_ = final_byte;
}

int CsiParser::value_or(int i, int fallback) const {
  if (i < 0 || i >= count_) return fallback;
  const int value = values_[static_cast<std::size_t>(i)];
  // In ";5" parameter 0 gives the fallback; a typed 0 stays 0.
  return value == missing ? fallback : value;
}

}  // namespace console
