// Shared by the rasterizer tests: small images, a texture and colour tables
// whose entries are all distinct enough to show which entry a pixel came
// from, and a text picture of an image for readable failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/g3ddraw.h"

namespace rasterfixture {

constexpr uint8_t BACKGROUND = 0;

// Texel (u, v) = (u * 7 + v * 13) & 255 with 0 moved to 1, so a texel never
// looks like the background.
inline uint8_t Texel(int u, int v) {
  const int t = (u * 7 + v * 13) & 255;
  return static_cast<uint8_t>(t == 0 ? 1 : t);
}
// Shade entry: level L of colour c.
inline uint8_t ShadeEntry(int level, int c) {
  return static_cast<uint8_t>(((c + 17 * level + 1) & 255) | 1);
}
// Haze entry: level L of colour c.
inline uint8_t HazeEntry(int level, int c) {
  return static_cast<uint8_t>((((c ^ (level * 29)) + 3) & 255) | 2);
}
// Blend entry at level L: source s over destination d.
inline uint8_t BlendEntry(int level, int s, int d) {
  return static_cast<uint8_t>(((s * 3 + d * 5 + level * 11) & 255) | 4);
}

struct Tables {
  ANIMIMAGE texture;
  COLORTABLE shade, haze, blend;
  explicit Tables(int shadeLevels = 8, int hazeLevels = 8, int blendLevels = 3) {
    texture.Create(1, 256, 256);
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u)
        texture.GetBuffer()[v * 256 + u] = Texel(u, v);
    shade.Create(shadeLevels, 256);
    for (int l = 0; l < shadeLevels; ++l)
      for (int c = 0; c < 256; ++c)
        shade.GetTable()[l * 256 + c] = ShadeEntry(l, c);
    haze.Create(hazeLevels, 256);
    for (int l = 0; l < hazeLevels; ++l)
      for (int c = 0; c < 256; ++c)
        haze.GetTable()[l * 256 + c] = HazeEntry(l, c);
    blend.Create(blendLevels, 65536);
    for (int l = 0; l < blendLevels; ++l)
      for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d)
          blend.GetTable()[l * 65536 + s * 256 + d] = BlendEntry(l, s, d);
  }
};

inline FXPVERTEX Vertex(int x, int y, int32_t u = 0, int32_t v = 0, int32_t shade = 0, int32_t haze = 0) {
  FXPVERTEX p;
  p.x = x * 65536;
  p.y = y;
  p.u = u;
  p.v = v;
  p.shade = shade;
  p.haze = haze;
  return p;
}

// One line per row: '.' for the background, '#' for `mark`, '?' for anything else.
inline std::string Picture(IMAGE& image, uint8_t mark) {
  std::string s;
  for (int y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < image.GetWidth(); ++x)
      s += row[x] == BACKGROUND ? '.' : row[x] == mark ? '#' : '?';
    s += '\n';
  }
  return s;
}

inline std::string Join(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows)
    s += r + "\n";
  return s;
}

inline std::vector<uint8_t> Pixels(IMAGE& image) {
  const uint8_t* b = image.GetBuffer();
  return std::vector<uint8_t>(b, b + image.GetWidth() * image.GetHeight());
}

} // namespace rasterfixture
