// VGASTATUS: input status register 1 (port 3DAh). Bit 3 is set while the
// monitor is in its vertical retrace, at 70 frames a second taken from the
// machine's clock; bit 0 is set whenever the display is not drawing.
#pragma once

#include <cstdint>

class VGASTATUS {
public:
  static constexpr uint16_t PORT = 0x3DA;
  static constexpr int64_t FRAMES_PER_SECOND = 70;
  // The retrace takes the first twentieth of every frame.
  static constexpr int64_t RETRACE_PARTS = 20;

  // Index of the refresh frame at a time (increments at every retrace start).
  static int64_t FrameAt(int64_t us) { return us * FRAMES_PER_SECOND / 1000000; }
  static bool InRetrace(int64_t us) {
    int64_t phase = (us * FRAMES_PER_SECOND) % 1000000;
    return phase < 1000000 / RETRACE_PARTS;
  }
  static uint8_t Read(int64_t us) { return InRetrace(us) ? 0x09 : 0x00; }
};
