// FRAMEPOOL: the worker threads a frame's work is shared among, started once
// and kept; a run hands out numbered parts of one task to the workers and
// the calling thread, and returns when every part is done. A run allocates
// nothing and starts no thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class FRAMEPOOL {
public:
  // A part of a task: (context, part number).
  using TASK = void (*)(void* context, int part);

  // threads: the threads that work in a run, the caller included (1: none
  // started, every run done by the caller).
  explicit FRAMEPOOL(int threads);
  FRAMEPOOL(const FRAMEPOOL&) = delete;
  FRAMEPOOL& operator=(const FRAMEPOOL&) = delete;
  ~FRAMEPOOL();

  int Threads() const { return static_cast<int>(workers.size()) + 1; }

  // The pool the frame pipeline's long loops share, or null: set by the
  // rendering system that draws on several threads.
  static FRAMEPOOL* Shared() { return shared.load(std::memory_order_acquire); }
  static void SetShared(FRAMEPOOL* pool) { shared.store(pool, std::memory_order_release); }
  // How many ranges ForRanges cuts count items into (1 without a shared
  // pool or for fewer than two grains of items).
  static int Ranges(int count, int grain) {
    FRAMEPOOL* pool = Shared();
    if (pool == nullptr || pool->workers.empty() || count < 2 * grain)
      return 1;
    const int most = pool->Threads() * 2;
    return count / grain < most ? count / grain : most;
  }
  // Range r of `ranges` over [0, count).
  static int RangeStart(int count, int ranges, int r) {
    return static_cast<int>(static_cast<int64_t>(count) * r / ranges);
  }
  // body(range, begin, end) for each of Ranges(count, grain) ranges of
  // [0, count), on the shared pool when there is one.
  template <typename BODY> static void ForRanges(int count, int grain, const BODY& body) {
    const int ranges = Ranges(count, grain);
    if (ranges == 1) {
      body(0, 0, count);
      return;
    }
    Shared()->Split(count, ranges, body);
  }
  // body(range, begin, end) for each range r of `ranges` over [0, count),
  // from RangeStart(count, ranges, r) to the next range's start: the same
  // cut at every call, so passes over the same items see the same ranges.
  template <typename BODY> void Split(int count, int ranges, const BODY& body) {
    if (ranges <= 1) {
      body(0, 0, count);
      return;
    }
    struct CALL {
      const BODY* body;
      int count;
      int ranges;
    } call{&body, count, ranges};
    Run(
        [](void* context, int r) {
          const CALL& c = *static_cast<const CALL*>(context);
          (*c.body)(r, RangeStart(c.count, c.ranges, r), RangeStart(c.count, c.ranges, r + 1));
        },
        &call, ranges);
  }
  // Runs task(context, p) for every p from 0 to parts - 1, each exactly once,
  // in any order on any of the threads.
  void Run(TASK task, void* context, int parts);

private:
  void Work();
  // Takes and does parts of run `run` until none is left.
  void DoParts(uint32_t run, TASK runTask, void* runContext, int runParts);

  static std::atomic<FRAMEPOOL*> shared;

  std::vector<std::thread> workers;
  std::mutex runLock; // one run at a time, whoever calls
  std::mutex lock;
  std::condition_variable wake; // a new run, or the end
  std::condition_variable done; // the last part of a run finished
  uint64_t generation = 0;      // runs started, under the lock
  bool stopping = false;
  TASK task = nullptr;
  void* context = nullptr;
  int parts = 0;
  // The run's number (above) and its next part to take (below): a thread
  // still leaving one run can never take a part of the next.
  std::atomic<uint64_t> claim{0};
  std::atomic<int> partsLeft{0};
  std::atomic<uint64_t> published{0}; // generation, for the workers' short spin
};
