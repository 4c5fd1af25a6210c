// SCREENMODE: the fixed table of screen modes, chosen by index (the scene
// configuration's screen mode is such an index).
#pragma once

#include <cstdint>

struct SCREENMODE {
  int index;
  uint16_t modeNumber; // BIOS or VBE mode number
  int width;           // pixels, or text columns
  int height;          // pixels, or text rows
  int bitsPerPixel;
  bool vesa; // driven by VESADRIVER, else by VGADRIVER
};

constexpr int SCREEN_MODE_COUNT = 10;

// The system's six, then the sizes of today's monitors (square pixels).
inline const SCREENMODE* FindScreenMode(int index) {
  static const SCREENMODE table[SCREEN_MODE_COUNT] = {
      {0, 0x03, 80, 25, 4, false},     {1, 0x13, 320, 200, 8, false},   {2, 0x100, 640, 400, 8, true},
      {3, 0x101, 640, 480, 8, true},   {4, 0x103, 800, 600, 8, true},   {5, 0x105, 1024, 768, 8, true},
      {6, 0x107, 1280, 1024, 8, true}, {7, 0x120, 1600, 1200, 8, true}, {8, 0x121, 1920, 1080, 8, true},
      {9, 0x122, 2560, 1440, 8, true},
  };
  return index >= 0 && index < SCREEN_MODE_COUNT ? &table[index] : nullptr;
}
