// RGBPALETTE: distances, the nearest-entry search and the palette fillers.
#include "graphics/rgbpalette.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Components of a ramp are truncated and held to 0..255; the test comes
// before the conversion so that huge brightness values stay defined.
uint8_t RampComponent(float value) {
  // Written as a negated test so that NaN, which fails every comparison, also ends up as 0 and
  // never reaches the cast.
  if (!(value > 0.0f))
    return 0;
  if (value >= 255.0f)
    return 255;
  return static_cast<uint8_t>(static_cast<int>(value));
}

} // namespace

double RGBPALETTE::GetColorDistance(RGBCOLOR c, int i) const {
  if (i < 0 || i >= PALETTE_ENTRIES)
    return std::numeric_limits<double>::infinity();
  const uint8_t* e = entry + 3 * i;
  double dr = static_cast<double>(c.red) - e[0];
  double dg = static_cast<double>(c.green) - e[1];
  double db = static_cast<double>(c.blue) - e[2];
  return std::sqrt(dr * dr + dg * dg + db * db);
}

int RGBPALETTE::GetClosestColor(RGBCOLOR c) const {
  double best = GetColorDistance(c, 0);
  int result = 0;
  for (int i = 1; i < PALETTE_ENTRIES; ++i) {
    double d = GetColorDistance(c, i);
    // The strict comparison is what keeps the lower index on a tie.
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

int RGBPALETTE::GetRGB(uint8_t red, uint8_t green, uint8_t blue) const {
  return GetClosestColor(RGBCOLOR{red, green, blue});
}

int RGBPALETTE::IsIdentical(const RGBPALETTE& other) const {
  return std::memcmp(entry, other.entry, PALETTE_BYTES) == 0 ? 1 : 0;
}

int RGBPALETTE::IsIdentical(const RGBPALETTE* other) const {
  return other != nullptr ? IsIdentical(*other) : 0;
}

void RGBPALETTE::SetColorScale(RGBCOLOR c, int first, int last, float startPercent, float endPercent) {
  // The range is cut before the step is worked out, so the percentages apply to what is left: with
  // first = -10, entry 0 gets startPercent itself.
  if (first < 0)
    first = 0;
  if (last > PALETTE_ENTRIES - 1)
    last = PALETTE_ENTRIES - 1;
  if (last < first)
    return;
  // A single entry takes c unscaled, whatever the percentages; it also has to leave here because
  // the step below would divide by zero.
  if (last == first) {
    SetEntry(first, c);
    return;
  }
  float a = startPercent * 0.01f;
  float b = endPercent * 0.01f;
  // From 0 to 100 per cent over entries 0 to 4 the step is 0.25, and a component of 200 becomes 0,
  // 50, 100, 150, 200.
  float step = (b - a) / static_cast<float>(last - first);
  float f = a;
  int i = first;
  for (; i <= last && f < 1.0f; ++i, f += step)
    SetEntry(i, RGBCOLOR{RampComponent(c.red * f), RampComponent(c.green * f), RampComponent(c.blue * f)});
  // Past full brightness a component that is zero grows toward white too.
  auto bright = [](uint8_t component, float f) {
    // At f = 1.5 a zero component becomes 127, 100 becomes 150, and 200 is held at 255.
    return component == 0 ? RampComponent((f - 1.0f) * 255.0f) : RampComponent(component * f);
  };
  // This loop carries on with the i and f the first one stopped at. A ramp falling from above 100
  // per cent runs here entirely; once f is below 1 a zero component gives a negative value, which
  // RampComponent turns into 0.
  for (; i <= last; ++i, f += step)
    SetEntry(i, RGBCOLOR{bright(c.red, f), bright(c.green, f), bright(c.blue, f)});
}

void RGBPALETTE::SetWindowsPalette() {
  static const uint8_t low[10][3] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                     {192, 220, 192}, {166, 202, 240}};
  static const uint8_t high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                      {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                      {0, 255, 255},   {255, 255, 255}};
  std::memcpy(entry, low, sizeof(low));
  // The upper block starts at byte 738 and its 30 bytes end exactly at PALETTE_BYTES; entries 10
  // to 245 keep their colours.
  std::memcpy(entry + 3 * 246, high, sizeof(high));
}

void RGBPALETTE::SetEntry(int i, RGBCOLOR c) {
  if (i < 0 || i >= PALETTE_ENTRIES)
    return;
  entry[3 * i] = c.red;
  entry[3 * i + 1] = c.green;
  entry[3 * i + 2] = c.blue;
}

RGBCOLOR RGBPALETTE::GetColor(int i) const {
  // An index outside the palette reads as black, the default RGBCOLOR.
  if (i < 0 || i >= PALETTE_ENTRIES)
    return RGBCOLOR{};
  return RGBCOLOR{entry[3 * i], entry[3 * i + 1], entry[3 * i + 2]};
}
