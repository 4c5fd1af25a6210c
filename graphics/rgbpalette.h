// RGBPALETTE: 256 entries of 8-bit red, green, blue and the nearest-colour
// search every colour table is built from.
#pragma once

#include <cstdint>

#include "graphics/rgbcolor.h"
#include "platform/myobject.h"

constexpr int PALETTE_ENTRIES = 256;
constexpr int PALETTE_BYTES = 768;

class RGBPALETTE : public MYOBJECT {
public:
  RGBPALETTE() = default;
  ~RGBPALETTE() override = default;

  // Entry i is at 3 * i: red, green, blue.
  uint8_t* GetEntry() { return entry; }
  const uint8_t* GetEntry() const { return entry; }

  // Euclidean distance to entry i; an index outside the palette is infinitely far.
  double GetColorDistance(RGBCOLOR c, int i) const;
  // The nearest entry; equal distances go to the lowest index.
  int GetClosestColor(RGBCOLOR c) const;
  int GetRGB(uint8_t red, uint8_t green, uint8_t blue) const;
  int GetIndex(int index) const { return index; }
  int IsIdentical(const RGBPALETTE& other) const;
  int IsIdentical(const RGBPALETTE* other) const;

  // Fills entries first..last with a brightness ramp of c, from start to end
  // per cent; brightness above 100 per cent moves toward white.
  void SetColorScale(RGBCOLOR c, int first, int last, float startPercent, float endPercent);
  // Entries 0-9 and 246-255 become the 20 reserved system colours.
  void SetWindowsPalette();

  void SetEntry(int i, RGBCOLOR c);
  RGBCOLOR GetColor(int i) const;

private:
  uint8_t entry[PALETTE_BYTES] = {};
};
