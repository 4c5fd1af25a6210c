// PROGRESSBAR: a one-line bar redrawn in place when the percentage changes.
#include "tools/progressbar.h"

#include <unistd.h>

#include <cstdio>

// Draws one progress bar from static state, so only one can run at a time. Start resets the
// drawing state, Report redraws on a new whole percentage, and Finish ends the line. A signal only
// sets the flag that Report hands back.
volatile std::sig_atomic_t PROGRESSBAR::cancelled = 0;
bool PROGRESSBAR::enabled = false;
bool PROGRESSBAR::drawn = false;
int PROGRESSBAR::lastShown = -1;
std::string PROGRESSBAR::label;

void PROGRESSBAR::InstallCancelHandlers() {
  struct sigaction action = {};
  action.sa_handler = [](int) { cancelled = 1; };
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool PROGRESSBAR::StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void PROGRESSBAR::Start(const std::string& text) {
  label = text;
  lastShown = -1;
  drawn = false;
}

int PROGRESSBAR::Report(float percent) {
  if (enabled) {
    // Fractions are cut, so 99.9 shows 99 and 100 appears only once reached.
    int shown = percent >= 100.0f ? 100 : (percent > 0.0f ? static_cast<int>(percent) : 0);
    if (shown != lastShown) {
      lastShown = shown;
      constexpr int width = 40;
      char bar[width + 1];
      // Whole-number division: 37 percent fills 37 * 40 / 100 = 14 cells.
      int filled = shown * width / 100;
      for (int i = 0; i < width; ++i)
        bar[i] = i < filled ? '#' : '-';
      bar[width] = '\0';
      std::fprintf(stderr, "\r%s [%s] %3d%%", label.c_str(), bar, shown);
      std::fflush(stderr);
      drawn = true;
    }
  }
  // Outside the drawing test, so cancelling works with the bar disabled.
  return cancelled != 0 ? 1 : 0;
}

void PROGRESSBAR::Finish() {
  if (drawn)
    std::fputc('\n', stderr);
  drawn = false;
}
