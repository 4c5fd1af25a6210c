// FRAMEPOOL: workers that spin briefly for the next run (frames follow each
// other closely), then sleep on the lock until one comes; the caller spins
// briefly for the others' last parts the same way. Between threads that are
// awake a run takes no lock and makes no system call.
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
  slots.reset(new SLOT[static_cast<size_t>(started > 0 ? started : 1)]);
  workers.reserve(static_cast<size_t>(started));
  for (int i = 0; i < started; ++i)
    workers.emplace_back([this, i] { Work(i); });
}

FRAMEPOOL::~FRAMEPOOL() {
  FRAMEPOOL* self = this;
  shared.compare_exchange_strong(self, nullptr);
  stopping.store(true, std::memory_order_seq_cst);
  for (size_t i = 0; i < workers.size(); ++i) {
    SLOT& slot = slots[i];
    slot.call.fetch_add(1, std::memory_order_seq_cst);
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.wake.notify_one();
  }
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
  // Every part of the run before is done, but a worker may still be reading
  // its description: the odd value tells it to read again.
  const uint64_t before = sequence.load(std::memory_order_relaxed);
  sequence.store(before + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  task.store(newTask, std::memory_order_relaxed);
  context.store(newContext, std::memory_order_relaxed);
  parts.store(newParts, std::memory_order_relaxed);
  const uint32_t run = static_cast<uint32_t>((before + 2) / 2);
  partsLeft.store(newParts, std::memory_order_relaxed);
  claim.store(static_cast<uint64_t>(run) << 32, std::memory_order_relaxed);
  sequence.store(before + 2, std::memory_order_release);
  // As many workers as the run has parts besides the caller's, always the
  // first ones, so that the same threads see the same data frame after
  // frame. A worker says it sleeps before it looks at its call a last
  // time, so either it sees this call or this sees it asleep.
  const int asked =
      newParts - 1 < static_cast<int>(workers.size()) ? newParts - 1 : static_cast<int>(workers.size());
  for (int i = 0; i < asked; ++i) {
    SLOT& slot = slots[static_cast<size_t>(i)];
    slot.call.store(before + 2, std::memory_order_seq_cst);
    if (slot.asleep.load(std::memory_order_seq_cst)) {
      std::lock_guard<std::mutex> guard(slot.lock);
      slot.wake.notify_one();
    }
  }
  DoParts(run, newTask, newContext, newParts);
  // The others' last parts are usually moments from done. The waits below
  // look again every millisecond whatever the notifications: a wake-up lost
  // in the C library's condition variable (seen here when a signal arrives
  // during a wait) then costs a millisecond, not the program.
  if (SpinUntil([this] { return partsLeft.load(std::memory_order_acquire) == 0; }, CALLER_SPIN))
    return;
  std::unique_lock<std::mutex> guard(lock);
  callerWaiting.store(true, std::memory_order_seq_cst);
  while (partsLeft.load(std::memory_order_seq_cst) != 0)
    done.wait_for(guard, std::chrono::milliseconds(1));
  callerWaiting.store(false, std::memory_order_relaxed);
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
    if (partsLeft.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        callerWaiting.load(std::memory_order_seq_cst)) {
      // The last part, and the caller has gone to sleep: wake it under the
      // lock, so that it cannot miss it.
      std::lock_guard<std::mutex> guard(lock);
      done.notify_all();
    }
  }
}

void FRAMEPOOL::Work(int index) {
  SLOT& slot = slots[static_cast<size_t>(index)];
  uint64_t seen = 0;
  for (;;) {
    // A short spin first: the next run of a frame is usually moments away.
    auto called = [&slot, &seen] { return slot.call.load(std::memory_order_acquire) != seen; };
    if (!SpinUntil(called, WORKER_SPIN)) {
      std::unique_lock<std::mutex> guard(slot.lock);
      slot.asleep.store(true, std::memory_order_seq_cst);
      while (slot.call.load(std::memory_order_seq_cst) == seen)
        slot.wake.wait_for(guard, std::chrono::milliseconds(10));
      slot.asleep.store(false, std::memory_order_relaxed);
    }
    seen = slot.call.load(std::memory_order_acquire);
    if (stopping.load(std::memory_order_acquire))
      return;
    // The latest run's description, read whole. It may be a later run than
    // the one that called: any run this thread joins is one it may help.
    for (;;) {
      const uint64_t at = sequence.load(std::memory_order_acquire);
      if ((at & 1) != 0) {
        Pause();
        continue;
      }
      const TASK runTask = task.load(std::memory_order_relaxed);
      void* const runContext = context.load(std::memory_order_relaxed);
      const int runParts = parts.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence.load(std::memory_order_relaxed) != at)
        continue;
      if (runTask != nullptr)
        DoParts(static_cast<uint32_t>(at / 2), runTask, runContext, runParts);
      break;
    }
  }
}
