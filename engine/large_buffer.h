#pragma once
// Memory for image-sized buffers. Buffers from a megabyte up are placed on large pages where
// the system offers them: they are written in full right after allocation, and on large pages
// that costs a fraction of the page faults and address translations.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

namespace mondoray {

struct LargeBufferFree {
  void operator()(void* p) const;
};
template <typename T>
using LargeBuffer = std::unique_ptr<T[], LargeBufferFree>;

// Freed image-sized blocks are kept for the next buffer of about their size. A program that
// stays up between jobs (the desktop window) hands them back to the system when a job ends, so
// that at rest it holds only the buffers in use.
void ReleaseKeptLargeBuffers();

// Whether more work of the same kind follows on this thread and gets the buffers this work frees
// (a batch with files to go): an operation may then hold more buffers at once to save time, since
// their memory is reused rather than taken fresh.
bool RepeatedWorkExpected();
class ScopedRepeatedWork {
 public:
  explicit ScopedRepeatedWork(bool expected);
  ~ScopedRepeatedWork();
  ScopedRepeatedWork(const ScopedRepeatedWork&) = delete;
  ScopedRepeatedWork& operator=(const ScopedRepeatedWork&) = delete;

 private:
  bool previous_;
};

// Uninitialised; throws std::bad_alloc.
void* AllocateLargeBytes(size_t bytes);

template <typename T>
LargeBuffer<T> AllocateLarge(size_t count) {
  return LargeBuffer<T>(static_cast<T*>(AllocateLargeBytes(count * sizeof(T))));
}

// Faults the pages of [p, p + bytes) in for writing, without touching their content; false where
// the kernel cannot (the writes then fault them in as usual).
bool PopulateForWriting(void* p, size_t bytes);

// A share of faulting fresh buffers in for writing, for threads that do it side by side: share
// `part` of `parts` is every parts-th large page of the ranges, taken in order, so that no two
// threads meet on a page. Where the first writes of a banded operation fault the pages in
// instead, each page is cleared by one thread while the others wait at the band's end.
struct WritableRange {
  void* p;
  size_t bytes;
};
void PopulateShareForWriting(std::span<const WritableRange> ranges, int part, int parts);

// Faults the pages of [p, p + bytes) in on another thread, from the end down, while the caller fills
// the buffer alone (a decoder writing a bottom-up image top row first): a fresh buffer costs a
// cleared page on the first write to each page, which the otherwise idle core then pays. The
// content is never touched, so the caller may write anywhere meanwhile. Stops and joins on
// destruction; does nothing with a single worker thread or where pages cannot be populated ahead.
class PrefaultInBackground {
 public:
  PrefaultInBackground(void* p, size_t bytes);
  ~PrefaultInBackground();
  PrefaultInBackground(const PrefaultInBackground&) = delete;
  PrefaultInBackground& operator=(const PrefaultInBackground&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace mondoray
