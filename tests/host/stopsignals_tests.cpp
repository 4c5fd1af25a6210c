// STOPSIGNALS: SIGINT, SIGTERM and SIGHUP ask the program to stop once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/stopsignals.h"

// The first stop signal only raises the request; the second ends the
// process by its own default action. In a child process of its own.
TEST(StopSignals, TheFirstAsksTheSecondEnds) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      STOPSIGNALS::Install();
      if (STOPSIGNALS::Requested())
        _exit(3);
      raise(number);
      if (!STOPSIGNALS::Requested())
        _exit(4);
      raise(number);
      _exit(5); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), number);
  }
}
