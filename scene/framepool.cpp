// FRAMEPOOL: workers that spin briefly for the next run (frames follow each
// other closely), then sleep on the lock until one comes; the caller spins
// briefly for the others' last parts the same way.
#include "scene/framepool.h"

#include <chrono>

namespace {

// A moment's wait in a spin, kind to the other thread of the core.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// How long the caller looks for the others' last parts, and the workers for
// the next run, before sleeping: a frame's runs follow each other within
// microseconds, and frames within a millisecond or so at small scenes.
constexpr auto CALLER_SPIN = std::chrono::microseconds(100);
constexpr auto WORKER_SPIN = std::chrono::microseconds(1000);

// Spins until done() or the time is up; true when done.
template <typename DONE> bool SpinUntil(const DONE& done, std::chrono::microseconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done())
        return true;
      Pause();
    }
    if (std::chrono::steady_clock::now() >= until)
      return done();
    std::this_thread::yield();
  }
}

} // namespace

std::atomic<FRAMEPOOL*> FRAMEPOOL::shared{nullptr};

FRAMEPOOL::FRAMEPOOL(int threads) {
  const int started = threads > 1 ? threads - 1 : 0;
  workers.reserve(static_cast<size_t>(started));
  for (int i = 0; i < started; ++i)
    workers.emplace_back([this] { Work(); });
}

FRAMEPOOL::~FRAMEPOOL() {
  FRAMEPOOL* self = this;
  shared.compare_exchange_strong(self, nullptr);
  {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    ++generation;
    published.store(generation, std::memory_order_release);
  }
  wake.notify_all();
  for (std::thread& t : workers)
    t.join();
}

void FRAMEPOOL::Run(TASK newTask, void* newContext, int newParts) {
  if (newParts <= 0)
    return;
  if (workers.empty() || newParts == 1) {
    for (int p = 0; p < newParts; ++p)
      newTask(newContext, p);
    return;
  }
  std::lock_guard<std::mutex> one(runLock);
  uint32_t run = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    task = newTask;
    context = newContext;
    parts = newParts;
    ++generation;
    run = static_cast<uint32_t>(generation);
    partsLeft.store(newParts, std::memory_order_relaxed);
    claim.store(static_cast<uint64_t>(run) << 32, std::memory_order_release);
    published.store(generation, std::memory_order_release);
  }
  wake.notify_all();
  DoParts(run, newTask, newContext, newParts);
  // The others' last parts are usually moments from done. The waits below
  // look again every millisecond whatever the notifications: a wake-up lost
  // in the C library's condition variable (seen here when a signal arrives
  // during a wait) then costs a millisecond, not the program.
  if (SpinUntil([this] { return partsLeft.load(std::memory_order_acquire) == 0; }, CALLER_SPIN))
    return;
  std::unique_lock<std::mutex> guard(lock);
  while (partsLeft.load(std::memory_order_acquire) != 0)
    done.wait_for(guard, std::chrono::milliseconds(1));
}

void FRAMEPOOL::DoParts(uint32_t run, TASK runTask, void* runContext, int runParts) {
  uint64_t value = claim.load(std::memory_order_acquire);
  for (;;) {
    if (static_cast<uint32_t>(value >> 32) != run ||
        static_cast<int>(static_cast<uint32_t>(value)) >= runParts)
      return;
    if (!claim.compare_exchange_weak(value, value + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    runTask(runContext, static_cast<int>(static_cast<uint32_t>(value)));
    value = claim.load(std::memory_order_acquire);
    if (partsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // The last part: wake the caller under the lock, so it cannot miss it.
      std::lock_guard<std::mutex> guard(lock);
      done.notify_all();
    }
  }
}

void FRAMEPOOL::Work() {
  uint64_t seen = 0;
  for (;;) {
    // A short spin first: the next run of a frame is usually moments away.
    SpinUntil([this, seen] { return published.load(std::memory_order_acquire) != seen; }, WORKER_SPIN);
    TASK runTask = nullptr;
    void* runContext = nullptr;
    int runParts = 0;
    {
      std::unique_lock<std::mutex> guard(lock);
      while (generation == seen)
        wake.wait_for(guard, std::chrono::milliseconds(10));
      seen = generation;
      if (stopping)
        return;
      runTask = task;
      runContext = context;
      runParts = parts;
    }
    DoParts(static_cast<uint32_t>(seen), runTask, runContext, runParts);
  }
}
