// PALETTESTAGE: the palette bytes a load works on, written back to the
// caller's palette only when the whole load succeeds.
#pragma once

#include <cstdint>

class RGBPALETTE;

// Starts as a copy of the caller's palette, so that entries a file does not
// set keep their values; a failed load leaves the caller's palette as it was.
// Without a palette the bytes are dropped.
class PALETTESTAGE {
public:
  explicit PALETTESTAGE(RGBPALETTE* target);
  uint8_t* Entries() { return entries; }
  // Entry index gets the colour; indices past 255 are ignored.
  void SetEntry(int index, int red, int green, int blue);
  void Commit();

private:
  RGBPALETTE* palette = nullptr;
  uint8_t entries[768] = {};
};
