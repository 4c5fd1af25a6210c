// MONITOR: what the monitor shows, as the machine last published it. The
// program's thread publishes (after a frame is shown, after a mode set and at
// the start of a retrace it waits for); any host thread reads a copy under
// the lock, so no host ever reads screen memory while the program writes it.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

enum class PCDISPLAYKIND : uint8_t { TEXT, GRAPHICS };

struct MONITORPICTURE {
  PCDISPLAYKIND kind = PCDISPLAYKIND::TEXT;
  uint16_t modeNumber = 0x03; // BIOS or VBE mode number
  int width = 80;             // pixels, or text columns
  int height = 25;            // pixels, or text rows
  // Graphics: width * height colour indices, row by row. Text: a character
  // byte and an attribute byte per cell.
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{}; // 6-bit red, green, blue per entry
  uint8_t pixelMask = 0xFF;
  uint64_t framesShown = 0; // frames shown by a display driver when published
  uint64_t generation = 0;  // increases with every publication

  // The 8-bit colour the monitor shows for a colour index (pixel mask and
  // DAC applied; 6-bit levels spread over 0..255).
  void ColorOf(uint8_t index, uint8_t rgb[3]) const;
  // Width : height of one pixel on a 4:3 monitor, in lowest terms
  // (5 : 6 for the 200- and 400-line modes, 1 : 1 for the others, and for
  // the modes wider than 1024 pixels, whatever their shape, square).
  void PixelAspect(int& across, int& down) const;
};

class MONITOR {
public:
  // Fills the picture under the lock, then wakes the waiting hosts.
  template <typename FILL> void Publish(FILL fill) {
    {
      std::lock_guard<std::mutex> guard(lock);
      fill(picture);
      picture.generation = ++generation;
    }
    changed.notify_all();
  }
  // A copy of the picture; returns its generation.
  uint64_t Read(MONITORPICTURE& out);
  uint64_t Generation();
  // Waits until the generation differs from seen or the time is up; returns
  // the current generation.
  uint64_t WaitForNew(uint64_t seen, std::chrono::milliseconds timeout);

private:
  std::mutex lock;
  std::condition_variable changed;
  MONITORPICTURE picture;
  uint64_t generation = 0;
};
