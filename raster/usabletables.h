// The checks on the texture and colour tables a triangle uses: what the span
// routines can index, anything else counting as none. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/colortable.h"
#include "graphics/image.h"

namespace rasterinternal {

// The texels of a texture the span routines can index: 8-bit, 256 bytes a
// row, at least 256 rows. Anything else counts as no texture.
inline const uint8_t* UsableTexture(IMAGE* texture) {
  if (texture == nullptr || texture->GetBuffer() == nullptr)
    return nullptr;
  if (texture->GetFormat() != IMAGE_FORMAT_8BIT || texture->GetBytesPerRow() != 256 ||
      texture->GetHeight() < 256)
    return nullptr;
  return texture->GetBuffer();
}

// Rows of a shade or haze table, or 0 when it has none.
inline int32_t UsableLevels(const COLORTABLE* table) {
  if (table == nullptr || table->GetTable() == nullptr)
    return 0;
  return std::max(table->GetNumLevels(), 0);
}

} // namespace rasterinternal
