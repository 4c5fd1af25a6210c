// The sidecar reader and the fixture list used by the image tests.
#include "tests/imageio/fixturereference.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/support/testsupport.h"

namespace fixtures {

std::vector<STILLREFERENCE> ListStillFixtures(const std::string& fixturesDir) {
  namespace fs = std::filesystem;
  std::vector<STILLREFERENCE> list;
  std::error_code ec;
  // Passing the error_code keeps this loop from throwing: a missing folder, or a failed step,
  // turns the iterator into the end iterator, so the list comes back empty or short.
  for (auto it = fs::recursive_directory_iterator(fixturesDir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string path = it->path().string();
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".bmp" && ext != ".pcx" && ext != ".gif")
      continue;
    if (!fs::exists(path + ".ref.json"))
      continue;
    STILLREFERENCE ref;
    ref.path = path;
    ref.relative = fs::relative(it->path(), fixturesDir).string();
    ref.sidecar = ParseJSON(testsupport::ReadFile(path + ".ref.json"));
    std::string bin = testsupport::ReadFile(path + ".ref.bin");
    // A .ref.bin under 768 bytes leaves both strings empty, and the still-image test then makes no
    // index comparison for that picture.
    if (bin.size() >= 768) {
      ref.refPalette = bin.substr(0, 768);
      ref.refIndices = bin.substr(768);
    }
    list.push_back(ref);
  }
  // Directory iteration has no defined order, so sorting by relative path keeps runs comparable.
  std::sort(list.begin(), list.end(),
            [](const STILLREFERENCE& a, const STILLREFERENCE& b) { return a.relative < b.relative; });
  return list;
}

} // namespace fixtures
