#include "console/base/in_parts.h"

#include <signal.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace console {

std::size_t parts_for(std::size_t bytes, std::size_t most) {
  constexpr std::size_t least_per_part = 2 << 20;
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(bytes / least_per_part, 1,
                                 std::max<std::size_t>(1, std::min(most, processors)));
}

void run_in_parts(std::size_t count, const std::function<void(std::size_t)>& part) {
  std::vector<std::thread> others;
  std::size_t started = 1;
  if (count > 1) {
    // A thread starts with its maker's mask: every signal blocked while they are made.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
      for (; started < count; ++started) others.emplace_back(part, started);
    } catch (const std::system_error&) {
      // Fewer threads than parts: the rest run here.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  part(0);
  for (std::size_t k = started; k < count; ++k) part(k);
  for (std::thread& other : others) other.join();
}

}  // namespace console
