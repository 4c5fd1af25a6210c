// Reading the reference sidecars beside the shared fixture images: the list
// of still images with their references (the JSON reader is
// shared, in tests/support).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/jsonvalue.h"

namespace fixtures {

// A still image fixture (BMP, PCX or GIF) and what its sidecar says.
struct STILLREFERENCE {
  std::string path;     // of the image file
  std::string relative; // as the sidecar names it, e.g. "real/bmp/g/pal8.bmp"
  JSONVALUE sidecar;
  // From NAME.ref.bin when there is one: 768 palette bytes, then the indices.
  std::string refPalette;
  std::string refIndices;
};

// Every still image under the fixtures folder with a sidecar, sorted.
std::vector<STILLREFERENCE> ListStillFixtures(const std::string& fixturesDir);

} // namespace fixtures
