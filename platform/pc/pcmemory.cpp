// The linear address space: conventional memory, the graphics window, the
// extender heap, and the two allocators on them.
#include "platform/pc/pcmemory.h"

#include <algorithm>

// Turns linear addresses into host pointers and hands out blocks in two of the address ranges.
// Linear picks conventional memory, the video window or the heap, and a range that crosses from
// one into another gets no pointer. Both allocators keep their records in ordered maps outside the
// emulated memory and take the lowest gap that fits.
PCMEMORY::PCMEMORY(VIDEOMEMORY& v) : video(v), conventional(CONVENTIONAL_SIZE, 0), heap(HEAP_SIZE, 0) {}

uint8_t* PCMEMORY::Linear(uint32_t address, uint32_t length) {
  // Summed in 64 bits, so that a range near 4 GB cannot wrap round to a low address.
  uint64_t end = static_cast<uint64_t>(address) + length;
  if (length == 0)
    end = static_cast<uint64_t>(address) + 1;
  if (address >= WINDOW_START && end <= WINDOW_END) {
    uint64_t offset = static_cast<uint64_t>(video.Bank()) * VIDEOMEMORY::BANK_SIZE + (address - WINDOW_START);
    if (offset + (end - address) > video.Size())
      return nullptr;
    return video.Window() + (address - WINDOW_START);
  }
  if (end <= WINDOW_START || (address >= WINDOW_END && end <= CONVENTIONAL_SIZE))
    return conventional.data() + address;
  if (address >= HEAP_START && end <= static_cast<uint64_t>(HEAP_START) + HEAP_SIZE)
    return heap.data() + (address - HEAP_START);
  return nullptr;
}

void PCMEMORY::ClearConventional() {
  std::fill(conventional.begin(), conventional.end(), 0);
}

uint32_t PCMEMORY::HeapAllocate(uint32_t bytes) {
  if (bytes == 0 || bytes > HEAP_SIZE)
    return 0;
  // Rounds up to 16 bytes, so 20 takes 32, and keeps the start of every block a multiple of 16.
  uint32_t size = (bytes + 15u) & ~15u;
  uint32_t candidate = 16; // offset 0 stays unused so that 0 can mean failure
  for (const auto& [offset, blockSize] : heapBlocks) {
    if (candidate + size <= offset)
      break;
    candidate = std::max(candidate, offset + blockSize);
  }
  if (static_cast<uint64_t>(candidate) + size > HEAP_SIZE)
    return 0;
  heapBlocks[candidate] = size;
  std::fill_n(heap.begin() + candidate, size, 0);
  return HEAP_START + candidate;
}

void PCMEMORY::HeapFree(uint32_t address) {
  if (address >= HEAP_START)
    heapBlocks.erase(address - HEAP_START);
}

// A request for 0 paragraphs cannot succeed: it walks the whole map and reports the largest gap.
// On success largest is left untouched.
uint16_t PCMEMORY::DosAllocate(uint16_t paragraphs, uint16_t& largest) {
  uint32_t candidate = DOS_FIRST_SEGMENT;
  uint32_t best = 0;
  for (const auto& [segment, size] : dosBlocks) {
    if (segment > candidate)
      best = std::max(best, segment - candidate);
    if (paragraphs != 0 && candidate + paragraphs <= segment)
      break;
    candidate = std::max<uint32_t>(candidate, segment + size);
  }
  if (paragraphs != 0 && candidate + paragraphs <= DOS_END_SEGMENT) {
    dosBlocks[static_cast<uint16_t>(candidate)] = paragraphs;
    return static_cast<uint16_t>(candidate);
  }
  if (candidate < DOS_END_SEGMENT)
    best = std::max<uint32_t>(best, DOS_END_SEGMENT - candidate);
  largest = static_cast<uint16_t>(best);
  return 0;
}

bool PCMEMORY::DosFree(uint16_t segment) {
  return dosBlocks.erase(segment) != 0;
}
