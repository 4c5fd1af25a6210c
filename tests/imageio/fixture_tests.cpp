// Every BMP, PCX and GIF file of the shared fixtures, loaded through the
// graphics system and compared with the reference decode beside it.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/truecolorimage.h"
#include "platform/globals.h"
#include "tests/imageio/fixturereference.h"
#include "tests/support/sha256.h"
#include "tests/support/testsupport.h"

namespace {

std::string Indices(IMAGE& image) {
  std::string bytes;
  for (int y = 0; y < image.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(image.SetOffset(0, y)), static_cast<size_t>(image.GetWidth()));
  return bytes;
}

std::string Colours(IMAGE& image, RGBPALETTE& palette) {
  std::string rgb;
  for (char index : Indices(image))
    rgb.append(reinterpret_cast<const char*>(palette.GetEntry() + 3 * static_cast<uint8_t>(index)), 3);
  return rgb;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

bool IsTrueColourBitmap(const std::string& path) {
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  if (file == nullptr)
    return false;
  const bool bitmap = TRUECOLORIMAGE::Detect(file) == TRUECOLORKIND::BMP;
  fileSystem.Close(file);
  return bitmap && path.find("/b/") == std::string::npos;
}

TEST(ImageFixtures, EveryStillLoadsToItsReference) {
  CORV_REQUIRE_FIXTURES();
  auto list = fixtures::ListStillFixtures(testsupport::FixturesDir());
  ASSERT_GT(list.size(), 90u) << "fewer still images than the fixtures hold";
  int compared = 0;
  for (auto& ref : list) {
    SCOPED_TRACE(ref.relative);
    const auto& side = ref.sidecar;
    IMAGE image;
    RGBPALETTE palette;
    std::memset(palette.GetEntry(), 0, 768);
    int loaded = grafix.LoadImage(ref.path.c_str(), &image, &palette);
    EXPECT_EQ(loaded != 0, image.IsCreated() != 0) << "a load's result and its image disagree";
    if (side["ok"].boolean && !ref.refIndices.empty()) {
      // A picture the references decode to palette indices loads to the same.
      ASSERT_TRUE(loaded);
      ASSERT_EQ(image.GetWidth(), side["width"].AsInt());
      ASSERT_EQ(image.GetHeight(), side["height"].AsInt());
      EXPECT_TRUE(Indices(image) == ref.refIndices) << "pixels differ from the reference";
      size_t entries = static_cast<size_t>(side["palette_entries"].AsInt());
      EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(palette.GetEntry()), 3 * entries)),
                Hex(ref.refPalette.substr(0, 3 * entries)));
      ++compared;
    } else if (IsTrueColourBitmap(ref.path)) {
      // 24- and 32-bit bitmaps load through the true-colour path, reduced to
      // 256 colours (their decode is compared in truecolorimage_tests.cpp).
      EXPECT_TRUE(loaded);
    } else if (side["ok"].boolean) {
      // 3-plane PCX pictures have no 8-bit form.
      EXPECT_FALSE(loaded) << "a true-colour file was taken for an 8-bit one";
    } else if (side.Has("imagemagick_fallback")) {
      // Layouts only one reference reads: compare the colours it saw.
      const auto& fallback = side["imagemagick_fallback"];
      ASSERT_TRUE(loaded);
      ASSERT_EQ(image.GetWidth(), fallback["width"].AsInt());
      ASSERT_EQ(image.GetHeight(), fallback["height"].AsInt());
      EXPECT_EQ(testsupport::Sha256Hex(Colours(image, palette)), fallback["rgb_sha256"].text);
      ++compared;
    }
    // The rest are broken files: failing or loading are both fine, as long as
    // nothing outside a buffer is touched (the sanitizer build checks that).
  }
  EXPECT_GT(compared, 80);
}

} // namespace
