// The stop signals' handler: the first signal only raises a flag that the
// hosts poll; the second restores the default action and raises it again.
#include "host/stopsignals.h"

#include <csignal>

#include "platform/stoprequest.h"

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int number) {
  if (STOPREQUEST::RaiseAgain()) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
  }
}

} // namespace

void STOPSIGNALS::Install() {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not make the program's reads fail.
    action.sa_flags = SA_RESTART;
    for (int number : STOP_SIGNALS) {
      // A signal ignored when the program started (nohup, a background job
      // of a shell without job control) stays ignored.
      struct sigaction old = {};
      if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
        continue;
      sigaction(number, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

bool STOPSIGNALS::Requested() {
  return STOPREQUEST::Raised();
}

void STOPSIGNALS::SetRequested(bool value) {
  if (value)
    STOPREQUEST::Raise();
  else
    STOPREQUEST::Clear();
}
