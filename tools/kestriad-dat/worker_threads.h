// Work shared among threads that each read and process inputs of their own (a source
// of pack each), since bytes handed from one core to another cost more than they save.
// Signals stay with the thread that catches them: the workers block every one, and the
// calling thread ends the run by a leaving signal only once every worker has stopped.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace kestriad_dat {

// Asked between two blocks of long work: whether to stop. On the thread that catches
// the signals a leaving signal ends the run at once; a worker is only told to stop.
class StopCheck {
 public:
  StopCheck() = default;  // the calling thread's own
  explicit StopCheck(const std::atomic<bool>& stop) : stop_(&stop) {}
  bool asked() const;

 private:
  const std::atomic<bool>* stop_ = nullptr;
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
