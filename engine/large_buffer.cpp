#include "engine/large_buffer.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "engine/parallel_rows.h"
#include <new>

namespace mondoray {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

// Freed large blocks are kept for the next buffer of about their size: a fresh block costs a page
// fault and a cleared page for every page on its first write, which for an image-sized buffer
// takes about as long as the operation that fills it. Kept blocks outlive requests they cannot
// serve (a batch reads a file, saves one and converts the next between two uses of its image-sized
// buffers) as long as the blocks kept and in use together stay within the most that was ever in use
// at once, and a sixteenth more, so that a small buffer taken beside (a thumbnail) does not push out
// an image-sized block that the next file needs; beyond that the oldest kept blocks go first. So
// the memory held never exceeds the peak it would have without keeping blocks by more than that
// sixteenth and the slack of reused blocks. Trivially destructible: buffers may be freed after
// static destructors have run.
class BlockCache {
 public:
  void* Take(size_t bytes) {
    std::array<void*, kMaxKept> release{};
    int released = 0;
    {
      std::lock_guard lock(mutex_);
      int best = -1;
      for (int i = 0; i < count_; ++i)
        if (Fits(kept_[i].bytes, bytes) && (best < 0 || kept_[i].bytes < kept_[best].bytes)) best = i;
      if (best >= 0) {
        void* p = kept_[best].p;
        inUse_ += kept_[best].bytes;
        keptBytes_ -= kept_[best].bytes;
        for (int i = best + 1; i < count_; ++i) kept_[i - 1] = kept_[i];
        --count_;
        return p;
      }
      while (count_ > 0 && inUse_ + keptBytes_ + bytes > highWater_ + highWater_ / 16) release[released++] = PopOldest();
    }
    for (int i = 0; i < released; ++i) std::free(release[i]);
    void* p = std::aligned_alloc(kLargePage, bytes);
    if (!p) return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);
    std::lock_guard lock(mutex_);
    inUse_ += malloc_usable_size(p);
    highWater_ = std::max(highWater_, inUse_);
    return p;
  }

  void ReleaseAll() {
    std::array<void*, kMaxKept> release{};
    {
      std::lock_guard lock(mutex_);
      for (int i = 0; i < count_; ++i) release[i] = kept_[i].p;
      count_ = 0;
      keptBytes_ = 0;
      highWater_ = inUse_;
    }
    for (void* p : release) std::free(p);
  }

  void Give(void* p) {
    const size_t bytes = malloc_usable_size(p);
    if (bytes < kLargePage) {
      std::free(p);
      return;
    }
    void* evicted = nullptr;
    {
      std::lock_guard lock(mutex_);
      inUse_ -= std::min(inUse_, bytes);
      if (count_ == static_cast<int>(kMaxKept)) {  // the smallest goes, maybe this one
        int smallest = 0;
        for (int i = 1; i < count_; ++i)
          if (kept_[i].bytes < kept_[smallest].bytes) smallest = i;
        if (kept_[smallest].bytes >= bytes) {
          evicted = p;
        } else {
          evicted = kept_[smallest].p;
          keptBytes_ -= kept_[smallest].bytes;
          for (int i = smallest + 1; i < count_; ++i) kept_[i - 1] = kept_[i];
          --count_;
        }
      }
      if (evicted != p) {
        kept_[count_++] = {p, bytes};
        keptBytes_ += bytes;
      }
    }
    std::free(evicted);
  }

 private:
  struct Block {
    void* p;
    size_t bytes;  // usable
  };
  // Two parallel jobs of a batch each hold a few image-sized buffers.
  static constexpr size_t kMaxKept = 8;

  // A block serves a request up to half again smaller (plus the alignment slack of a fresh block).
  static bool Fits(size_t block, size_t request) { return block >= request && block <= request + request / 2 + kLargePage; }

  // Under the mutex.
  void* PopOldest() {
    void* p = kept_[0].p;
    keptBytes_ -= kept_[0].bytes;
    for (int i = 1; i < count_; ++i) kept_[i - 1] = kept_[i];
    --count_;
    return p;
  }

  std::mutex mutex_;
  std::array<Block, kMaxKept> kept_{};  // oldest first
  int count_ = 0;
  size_t keptBytes_ = 0;
  size_t inUse_ = 0;      // blocks handed out from here
  size_t highWater_ = 0;  // the most ever in use at once (since the last release of all)
};

constinit BlockCache cache;

}  // namespace

namespace {
thread_local bool tRepeatedWork = false;
}  // namespace

bool RepeatedWorkExpected() { return tRepeatedWork; }
ScopedRepeatedWork::ScopedRepeatedWork(bool expected) : previous_(tRepeatedWork) { tRepeatedWork = expected; }
ScopedRepeatedWork::~ScopedRepeatedWork() { tRepeatedWork = previous_; }

void ReleaseKeptLargeBuffers() {
  cache.ReleaseAll();
  malloc_trim(0);
}

void* AllocateLargeBytes(size_t bytes) {
  void* p = nullptr;
  if (bytes >= kLargePage / 2) {  // a large page for anything above half of one
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    p = cache.Take(rounded);
  } else {
    p = std::malloc(bytes ? bytes : 1);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void LargeBufferFree::operator()(void* p) const {
  if (p) cache.Give(p);
}

bool PopulateForWriting(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p), first = start & ~(kPage - 1);
  return madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)p;
  (void)bytes;
  return false;
#endif
}

void PopulateShareForWriting(std::span<const WritableRange> ranges, int part, int parts) {
  size_t page = 0;  // counts the pages of all ranges
  for (const WritableRange& range : ranges) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(range.p), end = start + range.bytes;
    for (uintptr_t at = start; at < end; ++page) {
      const uintptr_t next = std::min(end, (at & ~(kLargePage - 1)) + kLargePage);
      if (page % static_cast<size_t>(parts) == static_cast<size_t>(part) &&
          !PopulateForWriting(reinterpret_cast<void*>(at), next - at))
        return;
      at = next;
    }
  }
}

PrefaultInBackground::PrefaultInBackground(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (WorkerThreads() < 2) return;
  thread_ = std::thread([this, start = reinterpret_cast<uintptr_t>(p), bytes] {
    constexpr uintptr_t kPage = 4096;
    const uintptr_t first = start & ~(kPage - 1);
    uintptr_t end = start + bytes;
    while (end > first && !stop_.load(std::memory_order_relaxed)) {
      const uintptr_t from = end - first > kLargePage ? (end - 1) & ~(kLargePage - 1) : first;
      if (!PopulateForWriting(reinterpret_cast<void*>(from), end - from)) return;
      end = from;
    }
  });
#else
  (void)p;
  (void)bytes;
#endif
}

PrefaultInBackground::~PrefaultInBackground() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace mondoray
