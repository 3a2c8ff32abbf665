// The key waits of a backend that reads raw bytes from a descriptor into the key
// decoder. A wait blocks until a key, a signal, a pending ESC whose delay runs out, or
// the end of the wait; a backend whose poll cannot be woken by a signal, or that has
// limits of its own to look at, cuts its waits into slices. No wait ever spins.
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

  // How many times a wait has returned so far: what a program at rest costs, counted.
  std::uint64_t wake_ups() const { return wake_ups_; }

 protected:
  // The slice a wait is cut into unless the backend says otherwise.
  static constexpr int wait_slice_ms = 100;

  // The longest one wait may block (-1: as long as nothing happens).
  virtual int longest_block_ms() const { return wait_slice_ms; }
  // One wait of at most timeout_ms (-1: no limit): feeds what arrived to the decoder,
  // or lets it settle a pending ESC whose delay ran out.
  virtual void pump(int timeout_ms) = 0;
  // The poll timeout for a wait of timeout_ms, shortened to a pending ESC's delay.
  int poll_timeout(int timeout_ms) const;

  KeyDecoder decoder_;

 private:
  // One pump of at most timeout_ms (-1: no limit), cut to the longest block.
  void wait_once(int timeout_ms);
  std::uint64_t wake_ups_ = 0;
};

}  // namespace console
