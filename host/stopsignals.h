// STOPSIGNALS: SIGINT, SIGTERM and SIGHUP ask the program to end as the
// window's close button does: the hosts see the request and press Escape,
// so that the run ends through its normal shut-down. A second signal ends
// the process at once, as the default action would.
#pragma once

class STOPSIGNALS {
public:
  // Installs the handlers (once per process; later calls do nothing).
  static void Install();
  // True once one of the signals has arrived.
  static bool Requested();
  // For tests: as if a signal had arrived, or none.
  static void SetRequested(bool requested);
};
