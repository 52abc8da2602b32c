#pragma once
// Independent rows (or bands of columns) on several threads. Progress stays on the calling thread
// and comes in row order as the rows complete, so an operation reports the same values it would
// report on one thread. The first exception of any thread is rethrown once all threads stopped.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mondoray {

// Threads an operation started on this thread may use: DefaultCoresCount() unless limited.
int WorkerThreads();

// Limits WorkerThreads() on the current thread for its lifetime; parallel batch jobs each take a
// share of the cores instead of every job using all of them.
class ScopedWorkerThreads {
 public:
  explicit ScopedWorkerThreads(int threads);
  ~ScopedWorkerThreads();
  ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
  ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;

 private:
  int previous_;
};

// row(y) for every y in [begin, end) on any thread; rowDone(y) on the calling thread, in
// increasing y, once all rows up to y are done. pixelsPerRow keeps small images on one thread.
void ParallelRows(int begin, int end, int64_t pixelsPerRow, const std::function<void(int y)>& row,
                  const std::function<void(int y)>& rowDone);

// Splits the columns [0, width) into bands; band(x1, x2, stepDone) walks its steps (rows) in
// order and calls stepDone() after each. progress(step) runs on the calling thread, in order,
// once every band has finished that step.
using BandStepDone = std::function<void()>;
void ParallelBands(int width, int steps, int64_t pixelsPerStep,
                   const std::function<void(int x1, int x2, const BandStepDone& stepDone)>& band,
                   const std::function<void(int step)>& progress);

// Threads kept for a series of short parallel steps (the blocks of a banded operation), so that a
// step does not pay for starting threads.
class ThreadTeam {
 public:
  // threads >= 1 counts the calling thread.
  explicit ThreadTeam(int threads);
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;
  int Size() const { return static_cast<int>(threads_.size()) + 1; }
  // part(t) for every t in [0, Size()) at once, t = 0 on the calling thread; returns when all are
  // done, rethrowing the first exception of any of them.
  void Run(const std::function<void(int t)>& part);

 private:
  void Serve(int t);

  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* part_ = nullptr;
  std::atomic<uint64_t> generation_ = 0;
  std::atomic<int> running_ = 0;
  std::atomic<bool> quit_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace mondoray
