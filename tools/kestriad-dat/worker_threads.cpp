// The workers of run_on_workers and the calling thread's watch over them.
#include "worker_threads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/leaving.h"
#include "console/backends/host.h"

namespace kestriad_dat {
namespace {

// Past a few threads the disk's page cache, not the processors, sets the pace; and
// the machine is seldom the tool's alone.
constexpr std::size_t most_workers = 8;

// How long a signal may wait for the calling thread to notice it.
constexpr auto watch_interval = std::chrono::milliseconds(5);

}  // namespace

bool StopCheck::asked() const {
  if (stop_ == nullptr) {
    tools::heed_leaving_signal();
    return false;
  }
  return stop_->load(std::memory_order_relaxed);
}

std::size_t workers_for(std::size_t count) {
  return std::min(
      {count, most_workers, std::max<std::size_t>(1, std::thread::hardware_concurrency())});
}

void run_on_workers(std::size_t count, const WorkerJob& job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const StopCheck worker_check(stop);
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = 0;
  const auto work = [&](std::size_t worker) {
    for (std::size_t k; !stop.load(std::memory_order_relaxed) && (k = next++) < count;) {
      job(k, worker, worker_check);
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    finished.notify_one();
  };

  const std::size_t wanted = workers_for(count);
  std::vector<std::thread> workers;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (std::size_t w = 0; w < wanted; ++w) {
    try {
      const std::lock_guard<std::mutex> lock(mutex);
      workers.emplace_back(work, w);
      ++running;
    } catch (const std::system_error&) {
      break;  // the threads made so far do the work
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, watch_interval);
      if (console::host::leaving_signal() != 0) stop = true;
    }
  }
  for (std::thread& worker : workers) worker.join();
  tools::heed_leaving_signal();
  // No thread could be made: the calling thread does it all, heeding signals itself.
  const StopCheck own_check;
  for (std::size_t k; (k = next++) < count;) job(k, 0, own_check);
}

}  // namespace kestriad_dat
