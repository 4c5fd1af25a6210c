// The VGA colour lookup table. Like the hardware, a write takes effect for an
// entry only when its third component arrives, and components keep 6 bits.
#include "platform/pc/vgadac.h"

void VGADAC::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  dac.fill(0);
  // The text-mode colours: intensity bit adds 15h, brown has half green.
  for (int i = 0; i < 16; ++i) {
    int base = (i & 8) ? 0x15 : 0;
    uint8_t r = static_cast<uint8_t>(base + ((i & 4) ? 0x2A : 0));
    uint8_t g = static_cast<uint8_t>(base + ((i & 2) ? 0x2A : 0));
    uint8_t b = static_cast<uint8_t>(base + ((i & 1) ? 0x2A : 0));
    if (i == 6)
      g = 0x15;
    dac[i * 3 + 0] = r;
    dac[i * 3 + 1] = g;
    dac[i * 3 + 2] = b;
  }
  mask = 0xFF;
  writeIndex = readIndex = 0;
  writePhase = readPhase = 0;
  lastWasRead = false;
  ++changes;
}

uint8_t VGADAC::In(uint16_t port) {
  std::lock_guard<std::mutex> guard(lock);
  switch (port) {
  case PIXEL_MASK:
    return mask;
  case READ_INDEX:
    return lastWasRead ? 0x03 : 0x00;
  case WRITE_INDEX:
    return writeIndex;
  case DATA: {
    uint8_t value = dac[readIndex * 3 + readPhase];
    if (++readPhase == 3) {
      readPhase = 0;
      ++readIndex; // wraps from 255 to 0 like the hardware's 8-bit index
    }
    return value;
  }
  default:
    return 0xFF;
  }
}

void VGADAC::Out(uint16_t port, uint8_t value) {
  std::lock_guard<std::mutex> guard(lock);
  switch (port) {
  case PIXEL_MASK:
    mask = value;
    ++changes;
    break;
  case READ_INDEX:
    readIndex = value;
    readPhase = 0;
    lastWasRead = true;
    break;
  case WRITE_INDEX:
    writeIndex = value;
    writePhase = 0;
    lastWasRead = false;
    break;
  case DATA:
    pendingWrite[writePhase] = value & 0x3F;
    if (++writePhase == 3) {
      writePhase = 0;
      dac[writeIndex * 3 + 0] = pendingWrite[0];
      dac[writeIndex * 3 + 1] = pendingWrite[1];
      dac[writeIndex * 3 + 2] = pendingWrite[2];
      ++writeIndex;
      ++changes;
    }
    break;
  default:
    break;
  }
}

void VGADAC::Read(std::array<uint8_t, 768>& components, uint8_t& pixelMask) {
  std::lock_guard<std::mutex> guard(lock);
  components = dac;
  pixelMask = mask;
}

uint64_t VGADAC::ChangeCount() {
  std::lock_guard<std::mutex> guard(lock);
  return changes;
}
