// PCMEMORY: the machine's linear address space. Conventional memory is the
// first megabyte; its 64 KB at A0000h is the graphics window onto the video
// memory's current bank. Above it lies the DOS extender's heap, from which the
// program takes the few blocks whose linear address it must pass to a service
// in a 32-bit register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/pc/videomemory.h"

class PCMEMORY {
public:
  static constexpr uint32_t CONVENTIONAL_SIZE = 0x100000;
  static constexpr uint32_t WINDOW_START = 0xA0000;
  static constexpr uint32_t WINDOW_END = 0xB0000; // one past the window
  static constexpr uint32_t TEXT_START = 0xB8000; // colour text buffer
  static constexpr uint32_t ROM_START = 0xC0000;  // video BIOS
  static constexpr uint32_t HEAP_START = 0x100000;
  static constexpr uint32_t HEAP_SIZE = 0x100000;
  // DOS memory blocks are taken from these paragraphs.
  static constexpr uint16_t DOS_FIRST_SEGMENT = 0x1000;
  static constexpr uint16_t DOS_END_SEGMENT = 0xA000;

  explicit PCMEMORY(VIDEOMEMORY& video);

  // Pointer to length bytes at a linear address, or null when the range is
  // not all in one region (conventional memory, the window, the heap) or
  // reaches past the video memory. Bytes at the window move with the bank.
  uint8_t* Linear(uint32_t address, uint32_t length = 1);

  // Conventional memory without the window: zeroes everything but the heap.
  void ClearConventional();

  // The extender heap: linear address of a new block, or 0 when full.
  uint32_t HeapAllocate(uint32_t bytes);
  void HeapFree(uint32_t address);

  // DOS memory blocks: real-mode segment of a new block of paragraphs, or 0
  // (largest then holds the largest free block in paragraphs).
  uint16_t DosAllocate(uint16_t paragraphs, uint16_t& largest);
  bool DosFree(uint16_t segment);
  void DosFreeAll() { dosBlocks.clear(); }

private:
  VIDEOMEMORY& video;
  std::vector<uint8_t> conventional;
  std::vector<uint8_t> heap;
  std::map<uint32_t, uint32_t> heapBlocks; // offset -> size
  std::map<uint16_t, uint16_t> dosBlocks;  // segment -> paragraphs
};
