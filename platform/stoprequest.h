// STOPREQUEST: the user has asked the program to end (a stop signal on the
// host). The hosts press Escape for it; waits on the real console, which no
// emulated key reaches, end too.
#pragma once

#include <atomic>

class STOPREQUEST {
public:
  // Safe in a signal handler.
  static void Raise() { raised.store(true); }
  static bool Raised() { return raised.load(); }
  // True when it had been raised already.
  static bool RaiseAgain() { return raised.exchange(true); }
  static void Clear() { raised.store(false); }

private:
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch only lock-free atomics");
  static inline std::atomic<bool> raised{false};
};
