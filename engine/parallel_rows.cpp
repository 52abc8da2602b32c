/*
 * Runs independent rows, column bands or repeated short parts on several threads while the
 * progress callbacks stay on the calling thread and arrive in order. ParallelRows hands out
 * fixed-size chunks of rows from an atomic counter; each finished chunk is flagged under the
 * shared mutex, and the caller reports the longest prefix of finished chunks. ParallelBands splits
 * the columns into bands whose starts are multiples of 16; each band counts its finished steps,
 * and the caller reports up to the smallest count. In both, ThreadGroup joins the workers before
 * the first exception recorded in Shared is rethrown. ThreadTeam keeps its threads across Run
 * calls, waking them by bumping a generation counter, and spins briefly before blocking on a
 * condition variable.
 */
#include "engine/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/global_settings.h"

namespace mondoray {

namespace {

// Zero means no limit, so WorkerThreads falls back to DefaultCoresCount. Being thread_local, a
// limit set on one thread does not reach operations started on another thread.
thread_local int tWorkerLimit = 0;

// Below this many pixels per thread, starting a thread costs more than it saves.
constexpr int64_t kMinPixelsPerThread = int64_t{1} << 18;

// Takes the smallest of the configured workers, one thread per 2^18 pixels, and maxUseful, and
// never less than 1. Example: 1000 rows of 1000 pixels give 1000000 / 262144 = 3 threads when at
// least 3 workers are allowed.
int ThreadsFor(int64_t pixels, int64_t maxUseful) {
  int64_t n = std::min<int64_t>({WorkerThreads(), pixels / kMinPixelsPerThread, maxUseful});
  return n < 1 ? 1 : static_cast<int>(n);
}

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::exception_ptr error;
  std::atomic<bool> stop{false};

  void Fail(std::exception_ptr e) {
    {
      std::lock_guard lock(mutex);
      // Only the first failure is kept; later exceptions are dropped.
      if (!error) error = e;
    }
    // stop is set after error is recorded, and workers poll it between chunks or steps.
    stop = true;
    changed.notify_all();
  }
};

// Thrown inside a band to end it early once another thread has failed.
struct Stopped {};

// Joins every thread on the way out; the stop flag is raised first so that an exception on the
// calling thread does not wait for the others to finish their whole share.
class ThreadGroup {
 public:
  explicit ThreadGroup(Shared& shared) : shared_(shared) {}
  ~ThreadGroup() {
    // Raising stop makes the remaining workers stop claiming chunks in ParallelRows, or throw
    // Stopped at their next step in ParallelBands.
    shared_.stop = true;
    for (std::thread& t : threads_) t.join();
  }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  template <typename F>
  void Start(F&& body) {
    threads_.emplace_back([this, body = std::forward<F>(body)] {
      try {
        // Stopped is swallowed because it only ends a band after another thread has failed; any
        // other exception is recorded through Fail.
        body();
      } catch (const Stopped&) {
      } catch (...) {
        shared_.Fail(std::current_exception());
      }
    });
  }

 private:
  Shared& shared_;
  std::vector<std::thread> threads_;
};

}  // namespace

int WorkerThreads() { return tWorkerLimit > 0 ? tWorkerLimit : DefaultCoresCount(); }

// previous_ is restored by the destructor, so nested scopes unwind correctly. A request below 1 is
// raised to 1.
ScopedWorkerThreads::ScopedWorkerThreads(int threads) : previous_(tWorkerLimit) {
  tWorkerLimit = std::max(1, threads);
}
ScopedWorkerThreads::~ScopedWorkerThreads() { tWorkerLimit = previous_; }

void ParallelRows(int begin, int end, int64_t pixelsPerRow, const std::function<void(int y)>& row,
                  const std::function<void(int y)>& rowDone) {
  const int count = end - begin;
  // An empty range calls neither callback. pixelsPerRow is raised to 1 so that zero-width rows
  // still count.
  if (count <= 0) return;
  const int threads = ThreadsFor(count * std::max<int64_t>(pixelsPerRow, 1), count);
  // On one thread, row and rowDone simply alternate, with no locking.
  if (threads == 1) {
    for (int y = begin; y < end; ++y) {
      row(y);
      rowDone(y);
    }
    return;
  }
  // Aims for about 8 chunks per thread, kept between 1 and 16 rows. Example: 1000 rows on 4
  // threads give 1000 / 32 = 31, clamped to 16, so 63 chunks, and the last chunk has 8 rows.
  const int chunk = std::clamp(count / (threads * 8), 1, 16);
  const int chunks = (count + chunk - 1) / chunk;
  Shared shared;
  std::vector<uint8_t> done(static_cast<size_t>(chunks), 0);  // guarded by shared.mutex
  std::atomic<int> next{0};
  int reported = 0;  // chunks whose rows have been reported

  auto reportChunk = [&](int c) {
    for (int y = begin + c * chunk, last = std::min(end, begin + (c + 1) * chunk); y < last; ++y) rowDone(y);
  };
  // The mutex is held only while a flag is read, so rowDone runs unlocked. Reporting stops at the
  // first chunk that is not yet done.
  auto reportReady = [&] {
    while (reported < chunks) {
      {
        std::lock_guard lock(shared.mutex);
        if (!done[static_cast<size_t>(reported)]) return;
      }
      reportChunk(reported++);
    }
  };
  // stop is tested only before a chunk is claimed, so a chunk that has started always finishes.
  // The caller reports between its own chunks, which keeps progress moving while it works.
  auto runChunks = [&](bool caller) {
    while (!shared.stop) {
      const int c = next.fetch_add(1);
      if (c >= chunks) return;
      for (int y = begin + c * chunk, last = std::min(end, begin + (c + 1) * chunk); y < last; ++y) row(y);
      {
        std::lock_guard lock(shared.mutex);
        done[static_cast<size_t>(c)] = 1;
      }
      shared.changed.notify_all();
      if (caller) reportReady();
    }
  };

  {
    ThreadGroup group(shared);
    // The workers capture the locals by reference; the group is declared after them and its
    // destructor joins the workers before those locals are destroyed.
    for (int t = 1; t < threads; ++t) group.Start([&] { runChunks(false); });
    runChunks(true);
    while (reported < chunks) {
      {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] { return done[static_cast<size_t>(reported)] || shared.error; });
        // Woken by an error while the next chunk is unfinished: the remaining rows go unreported
        // and the error is rethrown after the join.
        if (!done[static_cast<size_t>(reported)]) break;
      }
      reportChunk(reported++);
    }
  }
  if (shared.error) std::rethrow_exception(shared.error);
}

void ParallelBands(int width, int steps, int64_t pixelsPerStep,
                   const std::function<void(int x1, int x2, const BandStepDone& stepDone)>& band,
                   const std::function<void(int step)>& progress) {
  if (width <= 0 || steps <= 0) return;
  // Bands are whole multiples of 16 columns, so no two threads write the same cache line of a
  // float row.
  const int threads = ThreadsFor(steps * std::max<int64_t>(pixelsPerStep, 1), width / 16);
  // maxUseful is width / 16, so widths below 32 always run as a single band.
  if (threads == 1) {
    int step = 0;
    band(0, width, [&] { progress(step++); });
    return;
  }
  std::vector<int> edges(static_cast<size_t>(threads) + 1);
  // Each start is width * i / threads rounded down to a multiple of 16, computed in 64 bits.
  // Example: width 100 on 3 threads gives edges 0, 32, 64 and 100.
  for (int i = 0; i < threads; ++i) edges[static_cast<size_t>(i)] = static_cast<int>(int64_t{width} * i / threads) / 16 * 16;
  edges[static_cast<size_t>(threads)] = width;

  Shared shared;
  std::vector<int> stepsDone(static_cast<size_t>(threads), 0);  // guarded by shared.mutex
  int reported = 0;
  auto completed = [&] { return *std::min_element(stepsDone.begin(), stepsDone.end()); };
  // The minimum is read under the lock, but progress runs unlocked. The loop repeats because more
  // steps may complete while progress runs.
  auto reportReady = [&] {
    while (true) {
      int ready;
      {
        std::lock_guard lock(shared.mutex);
        ready = completed();
      }
      if (reported >= ready) return;
      while (reported < ready) progress(reported++);
    }
  };

  {
    ThreadGroup group(shared);
    for (int t = 1; t < threads; ++t)
      group.Start([&, t] {
        const size_t i = static_cast<size_t>(t);
        band(edges[i], edges[i + 1], [&] {
          // After a failure, a worker ends its band at the next step without counting it.
          if (shared.stop) throw Stopped{};
          {
            std::lock_guard lock(shared.mutex);
            ++stepsDone[i];
          }
          shared.changed.notify_all();
        });
      });
    try {
      band(edges[0], edges[1], [&] {
        {
          std::lock_guard lock(shared.mutex);
          ++stepsDone[0];
        }
        reportReady();
        // The caller reports before it tests stop. The Stopped it throws is caught below, so the
        // caller still reaches the wait loop and the rethrow.
        if (shared.stop) throw Stopped{};
      });
    } catch (const Stopped&) {
    }
    while (reported < steps) {
      {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] { return completed() > reported || shared.error; });
        if (completed() <= reported) break;
      }
      reportReady();
    }
  }
  if (shared.error) std::rethrow_exception(shared.error);
}

namespace {

// Waits for ready() by spinning for up to 250 microseconds: the parts of a banded step end within
// that of each other, and the steps follow each other, sooner than a sleeping thread wakes up.
template <typename Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250);
  for (int i = 0;; ++i) {
    if (ready()) return true;
    // The clock is read only on every 64th try to keep the spin cheap. A false result tells the
    // caller to block instead.
    if (i % 64 == 63 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace

ThreadTeam::ThreadTeam(int threads) {
  // Workers are numbered from 1; number 0 is the caller inside Run.
  for (int t = 1; t < threads; ++t) threads_.emplace_back([this, t] { Serve(t); });
}

ThreadTeam::~ThreadTeam() {
  {
    // quit_ is set under the mutex so that a worker between testing its predicate and waiting
    // cannot miss the notify.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ThreadTeam::Serve(int t) {
  uint64_t seen = 0;
  while (true) {
    const auto ready = [&] { return quit_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen; };
    if (!SpinUntil(ready)) {
      std::unique_lock lock(mutex_);
      start_.wait(lock, ready);
    }
    if (quit_) return;
    // The generation cannot move again before this worker decrements running_, because Run waits
    // for running_ to reach 0.
    seen = generation_.load(std::memory_order_acquire);
    std::exception_ptr error;
    try {
      (*part_)(t);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = error;
    }
    // Only the last worker to finish notifies. Taking the mutex first keeps the notify from
    // falling between the caller's test and its wait.
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard lock(mutex_);  // the caller is either still to test running_ or waiting
      done_.notify_one();
    }
  }
}

void ThreadTeam::Run(const std::function<void(int t)>& part) {
  {
    std::lock_guard lock(mutex_);
    // part_ points to the caller's argument; that is valid because Run does not return until every
    // worker has finished.
    part_ = &part;
    running_ = static_cast<int>(threads_.size());
    error_ = nullptr;
    generation_.fetch_add(1, std::memory_order_release);
  }
  start_.notify_all();
  std::exception_ptr error;
  try {
    part(0);
  } catch (...) {
    error = std::current_exception();
  }
  const auto done = [&] { return running_.load(std::memory_order_acquire) == 0; };
  if (!SpinUntil(done)) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, done);
  }
  std::lock_guard lock(mutex_);
  // The caller's own exception takes precedence over any worker's. error_ is read under the mutex
  // because workers write it under the mutex.
  if (!error) error = error_;
  if (error) std::rethrow_exception(error);
}

}  // namespace mondoray
