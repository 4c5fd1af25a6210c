// Reading the reference sidecars beside the shared fixture images: a small
// JSON reader, SHA-256, and the list of still images with their references.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

// One JSON value; objects keep their members by name.
struct JSONVALUE {
  enum class KIND { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };
  KIND kind = KIND::NUL;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JSONVALUE> items;
  std::map<std::string, JSONVALUE> members;

  // The member of that name, or a null value.
  const JSONVALUE& operator[](const std::string& name) const;
  bool Has(const std::string& name) const { return members.count(name) != 0; }
  int AsInt() const { return static_cast<int>(number); }
};

// Parses a whole document; a null value when the text is not JSON.
JSONVALUE ParseJSON(const std::string& text);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string SHA256Hex(const std::string& bytes);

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
