// VECTORTABLE: the protected-mode interrupt vectors, one selector:offset pair
// per interrupt, as the DOS extender keeps them. Read by the interrupt
// delivery on any thread, so guarded.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

struct PCVECTOR {
  uint16_t selector = 0;
  uint32_t offset = 0;
};

class VECTORTABLE {
public:
  void Fill(PCVECTOR v) {
    std::lock_guard<std::mutex> guard(lock);
    vectors.fill(v);
  }
  PCVECTOR Get(uint8_t n) {
    std::lock_guard<std::mutex> guard(lock);
    return vectors[n];
  }
  void Set(uint8_t n, PCVECTOR v) {
    std::lock_guard<std::mutex> guard(lock);
    vectors[n] = v;
  }

private:
  std::mutex lock;
  std::array<PCVECTOR, 256> vectors{};
};
