// PALETTESTAGE: a load's palette, committed only on success.
#include "imageio/palettestage.h"

#include <cstring>

#include "graphics/rgbpalette.h"

PALETTESTAGE::PALETTESTAGE(RGBPALETTE* target) : palette(target) {
  if (palette != nullptr)
    std::memcpy(entries, palette->GetEntry(), sizeof(entries));
}

void PALETTESTAGE::SetEntry(int index, int red, int green, int blue) {
  if (index < 0 || index > 255)
    return;
  // Entry 2 fills bytes 6 to 8; each component keeps only its low 8 bits.
  entries[3 * index] = static_cast<uint8_t>(red);
  entries[3 * index + 1] = static_cast<uint8_t>(green);
  entries[3 * index + 2] = static_cast<uint8_t>(blue);
}

// Must be called explicitly: a load that returns early without it leaves the caller's palette
// alone.
void PALETTESTAGE::Commit() {
  if (palette != nullptr)
    std::memcpy(palette->GetEntry(), entries, sizeof(entries));
}
