// The workers of run_on_workers and the calling thread's watch over them.
#include "worker_threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/leaving.h"
#include "console/backends/host.h"
#include "console/base/in_parts.h"

namespace kestriad_dat {
namespace {

// Past a few threads the disk's page cache, not the processors, sets the pace; and
// the machine is seldom the tool's alone.
constexpr std::size_t most_workers = 8;

// How long a signal may wait for the calling thread to notice it.
constexpr auto watch_interval = std::chrono::milliseconds(5);

}  // namespace

// The helper threads running now, all started by the thread that catches the signals.
std::vector<HelperThread*>& running_helpers() {
  static std::vector<HelperThread*> helpers;
  return helpers;
}

bool StopCheck::asked() const {
  if (stop_ != nullptr) return stop_->load(std::memory_order_relaxed);
  if (console::host::leaving_signal() != 0) {
    for (HelperThread* helper : running_helpers()) helper->stop();
  }
  tools::heed_leaving_signal();
  return false;
}

HelperThread::HelperThread() {
  thread_ = console::thread_without_signals([this] { run(); });
  running_helpers().push_back(this);
}

HelperThread::~HelperThread() {
  stop();
  std::erase(running_helpers(), this);
}

void HelperThread::run() {
  const StopCheck stop(stop_job_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty()) return;
    // The job stays in the queue while it runs, so that it counts as not yet done.
    const Job job = std::move(jobs_.front().first);
    console::Status* const outcome = jobs_.front().second;
    lock.unlock();
    console::Status done = job(stop);
    lock.lock();
    if (*outcome) *outcome = std::move(done);
    jobs_.pop_front();
    changed_.notify_all();
  }
}

console::Status HelperThread::hand(Job job, console::Status* outcome) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.size() < queue_limit; });
  if (!*outcome) return *outcome;
  if (!thread_.joinable()) {
    lock.unlock();
    *outcome = job(StopCheck());
    return *outcome;
  }
  jobs_.emplace_back(std::move(job), outcome);
  changed_.notify_all();
  return {};
}

void HelperThread::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty(); });
}

void HelperThread::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stop_job_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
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
  for (std::size_t w = 0; w < wanted; ++w) {
    const std::lock_guard<std::mutex> lock(mutex);
    std::thread made = console::thread_without_signals([&work, w] { work(w); });
    if (!made.joinable()) break;  // the threads made so far do the work
    workers.push_back(std::move(made));
    ++running;
  }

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
