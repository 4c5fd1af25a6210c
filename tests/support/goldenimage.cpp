// Golden pictures: PGM files, the comparison and what a mismatch leaves behind.
#include "tests/support/goldenimage.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/testsupport.h"

namespace golden {

// Only the exact value "1" switches updating on; an unset variable, "0" or "true" leaves it off.
bool Updating() {
  const char* update = std::getenv("CORV_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

std::string PgmBytes(int width, int height, const std::vector<uint8_t>& pixels) {
  std::string bytes = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // The header is built from the sizes alone, so the caller must pass width * height pixels for
  // the two to agree.
  bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  return bytes;
}

std::vector<uint8_t> ReadPgm(const std::string& path, int width, int height) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  // The formatted reads stop right after 255. This takes the single separator byte, which would
  // otherwise become the first pixel and shift the rest.
  f.get();
  if (!f || magic != "P5" || w != width || h != height || max != 255)
    return {};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  f.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // A file with too few pixels fails the read and counts as no picture.
  return f ? pixels : std::vector<uint8_t>{};
}

::testing::AssertionResult SameAsGolden(const std::string& name, int width, int height,
                                        const std::vector<uint8_t>& actual,
                                        const std::vector<uint8_t>& expected, const std::string& actualFile,
                                        const std::string& extension) {
  const size_t size = static_cast<size_t>(width) * height;
  if (actual.size() != size)
    return ::testing::AssertionFailure()
           << name << ": the picture has " << actual.size() << " pixels, not " << width << " x " << height;
  // An empty result of ReadPgm ends here, as a missing golden. Both size checks must come before
  // the loop below, which indexes the two pictures up to size.
  if (expected.size() != size)
    return ::testing::AssertionFailure() << name << ": no golden picture of " << width << " x " << height;
  if (actual == expected)
    return ::testing::AssertionSuccess();
  std::vector<uint8_t> diff(size);
  size_t differing = 0;
  for (size_t i = 0; i < size; ++i) {
    // Any difference counts fully: 10 against 11 gives 255 in the diff and adds one to the count.
    diff[i] = actual[i] == expected[i] ? 0 : 255;
    differing += actual[i] != expected[i];
  }
  const std::string actualPath = name + ".actual." + extension;
  const std::string diffPath = name + ".diff.pgm";
  testsupport::WriteFile(actualPath, actualFile);
  testsupport::WriteFile(diffPath, PgmBytes(width, height, diff));
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ; see " << actualPath
                                       << " and " << diffPath << " in the test folder";
}

} // namespace golden
