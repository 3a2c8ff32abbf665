// Key waits over short polls.
#include "console/backends/polled_backend.h"

#include <algorithm>

#include "console/backends/host.h"

namespace console {

int PolledBackend::poll_timeout(int timeout_ms) const {
  const int pending = decoder_.ms_until_expiry(host::clock_ms());
  if (pending >= 0) timeout_ms = std::min(timeout_ms, pending);
  return std::max(timeout_ms, 0);
}

bool PolledBackend::key_ready(int wait_ms) {
  const std::uint64_t deadline =
      host::clock_ms() + static_cast<std::uint64_t>(std::max(wait_ms, 0));
  for (;;) {
    const std::uint64_t now = host::clock_ms();
    pump(static_cast<int>(
        std::min<std::uint64_t>(deadline > now ? deadline - now : 0, wait_slice_ms)));
    if (decoder_.has_key()) return true;
    if (host::clock_ms() >= deadline) return false;
  }
}

std::uint16_t PolledBackend::take_key() {
  while (!decoder_.has_key()) pump(wait_slice_ms);
  return decoder_.take_key();
}

void PolledBackend::sleep_ms(int ms) {
  const std::uint64_t deadline = host::clock_ms() + static_cast<std::uint64_t>(std::max(ms, 0));
  for (std::uint64_t now = host::clock_ms(); now < deadline; now = host::clock_ms()) {
    pump(static_cast<int>(std::min<std::uint64_t>(deadline - now, wait_slice_ms)));
  }
}

}  // namespace console
