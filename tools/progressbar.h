// PROGRESSBAR: a builder's progress on standard error, and cancelling on
// Ctrl-C (or a termination request) through the builders' callback.
#pragma once

#include <csignal>
#include <string>

class PROGRESSBAR {
public:
  // Catches SIGINT and SIGTERM; the callback then asks the builder to stop.
  static void InstallCancelHandlers();
  static bool IsCancelled() { return cancelled != 0; }
  // Whether to draw at all: by default only when standard error is a terminal.
  static void Enable(bool on) { enabled = on; }
  static bool StandardErrorIsTerminal();
  static void Start(const std::string& label);
  // The builders' callback: draws the bar, returns non-zero once cancelled.
  static int Report(float percent);
  // Ends the bar's line, if one was drawn.
  static void Finish();

private:
  static volatile std::sig_atomic_t cancelled;
  static bool enabled;
  static bool drawn;
  static int lastShown;
  static std::string label;
};
