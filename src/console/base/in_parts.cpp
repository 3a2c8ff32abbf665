/*
 * Splits a job into numbered parts and starts a thread with signals blocked for each part after
 * the first. Part 0, and whatever part got no thread, runs on the caller, which then joins the
 * rest.
 */
#include "console/base/in_parts.h"

#include <signal.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace console {

std::size_t parts_for(std::size_t bytes, std::size_t most) {
  constexpr std::size_t least_per_part = 2 << 20;
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  // With most at 4 and 8 processors, 5 MiB gives 2 parts and 100 MiB gives 4; 1 MiB divides to 0,
  // which the clamp lifts to 1.
  return std::clamp<std::size_t>(bytes / least_per_part, 1,
                                 std::max<std::size_t>(1, std::min(most, processors)));
}

std::thread thread_without_signals(std::function<void()> work) {
  // A thread starts with its maker's mask.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread made;
  try {
    made = std::thread(std::move(work));
  } catch (const std::system_error&) {
    // left unmade: the caller does the work itself
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return made;
}

void run_in_parts(std::size_t count, const std::function<void(std::size_t)>& part) {
  std::vector<std::thread> others;
  std::size_t started = 1;
  for (; started < count; ++started) {
    // The reference to part stays good because the joins below come before the return; started is
    // copied because the loop changes it.
    std::thread made = thread_without_signals([&part, started] { part(started); });
    if (!made.joinable()) break;  // the rest run here
    others.push_back(std::move(made));
  }
  part(0);
  for (std::size_t k = started; k < count; ++k) part(k);
  for (std::thread& other : others) other.join();
}

}  // namespace console
