// Key waits over blocking polls.
#include "console/backends/polled_backend.h"

#include <algorithm>

#include "console/backends/clock_writes_signals.h"

namespace console {
namespace {

// The shorter of two limits, either of which may be -1 for none.
int shorter(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// What is left of a wait until deadline_ms.
int left_until(std::uint64_t deadline_ms) {
  const std::uint64_t now = host::clock_ms();
  return static_cast<int>(deadline_ms > now ? deadline_ms - now : 0);
}

}  // namespace

int PolledBackend::poll_timeout(int timeout_ms) const {
  return shorter(timeout_ms, decoder_.ms_until_expiry(host::clock_ms()));
}

void PolledBackend::wait_once(int timeout_ms) {
  pump(shorter(timeout_ms, longest_block_ms()));
  ++wake_ups_;
}

bool PolledBackend::key_ready(int wait_ms) {
  const bool until_key = wait_ms < 0;
  const std::uint64_t deadline =
      host::clock_ms() + static_cast<std::uint64_t>(std::max(wait_ms, 0));
  for (;;) {
    wait_once(until_key ? -1 : left_until(deadline));
    if (decoder_.has_key()) return true;
    if (!until_key && host::clock_ms() >= deadline) return false;
  }
}

std::uint16_t PolledBackend::take_key() {
  while (!decoder_.has_key()) wait_once(-1);
  return decoder_.take_key();
}

void PolledBackend::sleep_ms(int ms) {
  const std::uint64_t deadline = host::clock_ms() + static_cast<std::uint64_t>(std::max(ms, 0));
  while (host::clock_ms() < deadline) wait_once(left_until(deadline));
}

}  // namespace console
