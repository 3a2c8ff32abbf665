// Work shared among threads: workers that each read and process inputs of their own (a
// source of pack each), since bytes handed from one core to another cost more than they
// save, and helper threads that work beside the calling thread (unpack's writes, and its
// sum of the file from reads of its own). Signals stay with the thread that catches
// them: the others block every one, and the calling thread ends the run by a leaving
// signal only once every other has stopped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "console/base/outcome.h"

namespace kestriad_dat {

// Asked between two blocks of long work: whether to stop. On the thread that catches
// the signals a leaving signal ends the run at once, once every helper thread it
// started has stopped; a worker or a helper is only told to stop.
class StopCheck {
 public:
  StopCheck() = default;  // the calling thread's own
  explicit StopCheck(const std::atomic<bool>& stop) : stop_(&stop) {}
  bool asked() const;

 private:
  const std::atomic<bool>* stop_ = nullptr;
};

// One thread that runs the jobs handed to it, one at a time, while the calling thread
// goes on with its own work: the writes of a buffer just filled (the copy into the page
// cache then costs the calling thread nothing), or a read of an input of the job's
// own. Without a thread to be had, a job runs when handed.
class HelperThread {
 public:
  using Job = std::function<console::Status(const StopCheck& stop)>;

  HelperThread();
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Hands over job once fewer than queue_limit jobs wait or run, unless *outcome already
  // holds a failure: then that failure. A job's failure goes to *outcome, where the
  // first one stays; what the job works on must stay as it is until it is done.
  static constexpr std::size_t queue_limit = 2;
  console::Status hand(Job job, console::Status* outcome);
  // Returns once what was handed is done.
  void settle();
  // Tells the job to stop, waits for it and ends the thread; jobs handed later run
  // when handed.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  // The jobs handed over and not yet done, oldest (the one running) first.
  std::deque<std::pair<Job, console::Status*>> jobs_;
  bool stopping_ = false;
  std::atomic<bool> stop_job_{false};
  std::thread thread_;
};

// How many workers run_on_workers starts for count jobs, each numbered below it.
std::size_t workers_for(std::size_t count);

// Runs job(k, worker, stop) once for each k below count, on workers_for(count) threads
// (worker says which, so that each can keep buffers of its own from one job to the
// next), and returns when all have run; a job that sees stop.asked() should return at
// once. A leaving signal meanwhile ends the run once the workers have stopped. Without
// threads to be had, the jobs left run on the calling thread in order, as worker 0.
using WorkerJob = std::function<void(std::size_t k, std::size_t worker, const StopCheck& stop)>;
void run_on_workers(std::size_t count, const WorkerJob& job);

}  // namespace kestriad_dat
