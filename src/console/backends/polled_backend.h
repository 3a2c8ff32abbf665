// The key waits of a backend that reads raw bytes from a descriptor into the key
// decoder: each wait is cut into short polls, so a signal, a lost connection or a
// pending ESC whose delay ran out is seen soon, and no wait ever spins.
#pragma once

#include <cstdint>

#include "console/backends/backend.h"
#include "console/input/key_decoder.h"

namespace console {

class PolledBackend : public Backend {
 public:
  explicit PolledBackend(int escape_delay_ms) : decoder_(escape_delay_ms) {}

  bool key_ready(int wait_ms) override;
  std::uint16_t take_key() override;
  // Keys typed meanwhile are read as they come, so an escape sequence is never torn
  // apart by a pause.
  void sleep_ms(int ms) override;

 protected:
  // A wait for input blocks this long at most.
  static constexpr int wait_slice_ms = 100;

  // One wait of at most timeout_ms: feeds what arrived to the decoder, or lets it
  // settle a pending ESC whose delay ran out.
  virtual void pump(int timeout_ms) = 0;
  // The poll timeout for a wait of timeout_ms, shortened to a pending ESC's delay.
  int poll_timeout(int timeout_ms) const;

  KeyDecoder decoder_;
};

}  // namespace console
