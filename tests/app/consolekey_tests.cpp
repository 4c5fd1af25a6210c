// The benchmark's closing key on a real terminal (a pseudo-terminal here): a
// key ends the wait, and so does a stop request, which no key reaches.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/consolekey.h"
#include "platform/stoprequest.h"

namespace {

// Standard input on the terminal side of a pseudo-terminal while it lives.
class TERMINALINPUT {
public:
  TERMINALINPUT() {
    ok = openpty(&controller, &terminal, nullptr, nullptr, nullptr) == 0;
    saved = dup(STDIN_FILENO);
    ok = ok && saved >= 0 && dup2(terminal, STDIN_FILENO) >= 0;
  }
  ~TERMINALINPUT() {
    if (saved >= 0) {
      dup2(saved, STDIN_FILENO);
      close(saved);
    }
    close(terminal);
    close(controller);
  }
  void Type(char c) { ASSERT_EQ(write(controller, &c, 1), 1); }
  bool ok = false;

private:
  int controller = -1, terminal = -1, saved = -1;
};

// Runs the wait on a thread; true when it returned within the time.
bool WaitEndsAfter(const std::function<void()>& action) {
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    WaitForConsoleKey();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const bool early = done;
  action();
  for (int i = 0; i < 500 && !done; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool ended = done;
  if (!ended)
    STOPREQUEST::Raise(); // let the thread go
  waiter.join();
  STOPREQUEST::Clear();
  return !early && ended;
}

} // namespace

TEST(ConsoleKey, AKeyOrAStopRequestEndsTheWait) {
  STOPREQUEST::Clear();
  TERMINALINPUT input;
  ASSERT_TRUE(input.ok);
  EXPECT_TRUE(WaitEndsAfter([&] { input.Type('x'); })) << "a key";
  EXPECT_TRUE(WaitEndsAfter([] { STOPREQUEST::Raise(); })) << "a stop request";
}
