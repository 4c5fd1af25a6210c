// The published picture and the colours and pixel shape it stands for.
#include "platform/pc/monitor.h"

#include <numeric>

void MONITORPICTURE::ColorOf(uint8_t index, uint8_t rgb[3]) const {
  int entry = index & pixelMask;
  for (int c = 0; c < 3; ++c) {
    int v = dac[entry * 3 + c] & 0x3F;
    rgb[c] = static_cast<uint8_t>((v << 2) | (v >> 4));
  }
}

void MONITORPICTURE::PixelAspect(int& across, int& down) const {
  across = 1;
  down = 1;
  if (width <= 0 || height <= 0)
    return;
  // The modes wider than 1024 pixels are those of today's monitors, whose
  // pixels are square whatever the picture's shape.
  if (kind == PCDISPLAYKIND::GRAPHICS && width > 1024)
    return;
  // A pixel is (4 / width) wide and (3 / height) high.
  long a = 4L * height, d = 3L * width;
  long g = std::gcd(a, d);
  across = static_cast<int>(a / g);
  down = static_cast<int>(d / g);
}

uint64_t MONITOR::Read(MONITORPICTURE& out) {
  std::lock_guard<std::mutex> guard(lock);
  out = picture;
  return generation;
}

uint64_t MONITOR::Generation() {
  std::lock_guard<std::mutex> guard(lock);
  return generation;
}

uint64_t MONITOR::WaitForNew(uint64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(lock);
  changed.wait_for(guard, timeout, [&] { return generation != seen; });
  return generation;
}
