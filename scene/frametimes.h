// FRAMETIMES: where a frame's time goes, phase by phase (transform, the
// sort's passes, drawing), in a build configured with -DCORV_FRAME_TIMES=ON;
// the averages per frame are printed on standard error when the program
// ends. In every other build the marks are empty and cost nothing.
#pragma once

#ifdef CORV_FRAME_TIMES
#include <chrono>
#include <cstdio>
#endif

class FRAMETIMES {
public:
  static constexpr int PHASES = 12;
#ifdef CORV_FRAME_TIMES
  // A frame starts: the time since the last mark is not counted (the time
  // between frames belongs to the host). The first frame is left out.
  static void StartFrame() {
    FRAMETIMES& t = Times();
    ++t.frames;
    t.last = std::chrono::steady_clock::now();
  }
  // The time since the last mark, added to phase `phase` called `name`.
  static void Mark(int phase, const char* name) {
    FRAMETIMES& t = Times();
    const auto now = std::chrono::steady_clock::now();
    if (t.frames > 1 && phase >= 0 && phase < PHASES) {
      t.total[phase] += std::chrono::duration<double, std::milli>(now - t.last).count();
      t.name[phase] = name;
    }
    t.last = now;
  }
  ~FRAMETIMES() {
    if (frames < 2)
      return;
    std::fprintf(stderr, "frame times over %d frames, ms a frame:", frames - 1);
    for (int p = 0; p < PHASES; ++p)
      if (name[p] != nullptr)
        std::fprintf(stderr, " %s=%.3f", name[p], total[p] / (frames - 1));
    std::fprintf(stderr, "\n");
  }

private:
  static FRAMETIMES& Times() {
    static FRAMETIMES times;
    return times;
  }
  double total[PHASES] = {};
  const char* name[PHASES] = {};
  int frames = 0;
  std::chrono::steady_clock::time_point last;
#else
  static void StartFrame() {}
  static void Mark(int, const char*) {}
#endif
};
