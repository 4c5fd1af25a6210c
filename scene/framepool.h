// FRAMEPOOL: the worker threads a frame's work is shared among, started once
// and kept; a run hands out numbered parts of one task to the workers and
// the calling thread, and returns when every part is done. A run allocates
// nothing and starts no thread; a run of few parts wakes only as many workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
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
  // How many ranges ForRanges cuts count items into: 1 without a shared
  // pool or for fewer than MIN_GRAINS grains of items, where waking the
  // other threads and moving the items into their caches costs more than
  // sharing the loop saves (and a mesh's transform on one thread is one
  // pass instead of three).
  static constexpr int MIN_GRAINS = 4;
  static int Ranges(int count, int grain) {
    FRAMEPOOL* pool = Shared();
    if (pool == nullptr || pool->workers.empty() || count < MIN_GRAINS * grain)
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
  // A worker's own line: the last run that asked for it, and whether it
  // sleeps, with the lock and the condition it sleeps on. A worker spins on
  // its own line only, and a run wakes only the sleepers it needs.
  struct alignas(64) SLOT {
    std::atomic<uint64_t> call{0};
    std::atomic<bool> asleep{false};
    std::mutex lock;
    std::condition_variable wake;
  };

  void Work(int index);
  // Takes and does parts of run `run` until none is left.
  void DoParts(uint32_t run, TASK runTask, void* runContext, int runParts);

  static std::atomic<FRAMEPOOL*> shared;

  std::vector<std::thread> workers;
  std::unique_ptr<SLOT[]> slots; // one a worker
  std::mutex runLock;            // one run at a time, whoever calls
  // Only a caller about to sleep, or a worker waking it, takes the lock:
  // a run between busy threads goes through the atomics alone.
  std::mutex lock;
  std::condition_variable done;           // the last part of a run finished
  std::atomic<bool> callerWaiting{false}; // the caller waits on `done`
  std::atomic<bool> stopping{false};
  // The run's description, written between an odd and the next even value
  // of `sequence` (run n is published as 2n): a worker reads it between two
  // equal even values, so never half of one run and half of the next.
  std::atomic<uint64_t> sequence{0};
  std::atomic<TASK> task{nullptr};
  std::atomic<void*> context{nullptr};
  std::atomic<int> parts{0};
  // The run's number (above) and its next part to take (below): a thread
  // still leaving one run can never take a part of the next.
  std::atomic<uint64_t> claim{0};
  std::atomic<int> partsLeft{0};
};
