// G3DMATERIALLIB::LoadTexture: which types load, still pictures brought to
// 256 x 256 and to the system palette, and animations recorded frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/animimage.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "scene/g3dmateriallib.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/imageio/imagetestsupport.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::Bytes;
using testsupport::Chunk;
using testsupport::Flic;
using testsupport::Frame;

// Pixel (x, y) of the small source picture: distinct across the picture's
// 16 x 8 cells, never 0.
int SourcePixel(int x, int y) {
  return 1 + x + 16 * y;
}

// The palette with every entry moved to the opposite end: the same colours,
// so a remap must turn index c into 255 - c.
void ReversedPalette(const RGBPALETTE& from, RGBPALETTE& to) {
  for (int i = 0; i < 256; ++i)
    to.SetEntry(255 - i, from.GetColor(i));
}

// A 16 x 8 BMP in palette P (imagetest::MakePalette); its path.
std::string WriteSmallPicture(const std::string& name) {
  IMAGE picture(IMAGE_TOP_DOWN);
  imagetest::MakeImage(picture, 16, 8, SourcePixel);
  RGBPALETTE palette;
  imagetest::MakePalette(palette);
  std::string path = testsupport::TempPath(name);
  EXPECT_EQ(grafix.SaveImage(path.c_str(), &picture, IMAGEFILE_BMP, 0, 0, 16, 8, &palette), 1);
  return path;
}

struct Library {
  G3DMATERIALLIB library;
  Library() { library.CreateTextures(1); }
  ANIMIMAGE* Texture() const { return library.GetTexture(0); }
};

TEST(LoadTexture, OnlyStillPicturesAndAnimationsLoad) {
  const std::string picture = WriteSmallPicture("types.bmp");
  const struct {
    int type;
    int result;
  } cases[] = {{G3D_TEXTURE_STILL, 1}, {0, 0}, {3, 0}, {4, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Library lib;
    EXPECT_EQ(lib.library.LoadTexture(0, picture.c_str(), c.type, nullptr), c.result);
    // The texture is made 256 x 256 whatever follows.
    EXPECT_EQ(lib.Texture()->GetWidth(), 256);
    EXPECT_EQ(lib.Texture()->GetHeight(), 256);
  }
  // A picture is not an animation.
  Library lib;
  EXPECT_EQ(lib.library.LoadTexture(0, picture.c_str(), G3D_TEXTURE_FLIC, nullptr), 0);
  EXPECT_EQ(lib.library.LoadTexture(-1, picture.c_str(), G3D_TEXTURE_STILL, nullptr), 0);
  EXPECT_EQ(lib.library.LoadTexture(1, picture.c_str(), G3D_TEXTURE_STILL, nullptr), 0);
  EXPECT_EQ(lib.library.LoadTexture(0, testsupport::TempPath("none.bmp").c_str(), G3D_TEXTURE_STILL, nullptr),
            0);
  EXPECT_EQ(lib.library.LoadTexture(0, nullptr, G3D_TEXTURE_STILL, nullptr), 0);
  G3DMATERIALLIB empty;
  EXPECT_EQ(empty.LoadTexture(0, picture.c_str(), G3D_TEXTURE_STILL, nullptr), 0);
}

TEST(LoadTexture, StillPictureIsScaledTo256AndRemappedOnlyWhenThePalettesDiffer) {
  const std::string picture = WriteSmallPicture("still.bmp");
  RGBPALETTE own;
  imagetest::MakePalette(own);
  RGBPALETTE reversed;
  ReversedPalette(own, reversed);
  const struct {
    const char* what;
    RGBPALETTE* system;
    bool remapped;
  } cases[] = {{"no system palette", nullptr, false},
               {"the file's own palette", &own, false},
               {"the same colours elsewhere", &reversed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    ASSERT_EQ(lib.library.LoadTexture(0, picture.c_str(), G3D_TEXTURE_STILL, c.system), 1);
    ANIMIMAGE* texture = lib.Texture();
    ASSERT_EQ(texture->GetWidth(), 256);
    ASSERT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(texture->GetNumFrames(), 0);
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int source = SourcePixel(x / 16, y / 32);
        const int expected = c.remapped ? 255 - source : source;
        wrong += texture->SetOffset(x, y)[0] != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Frame f of the animation: a 32 x 16 raw picture whose pixel (x, y) is
// 10 * f + x / 8 + 4 * (y / 8) + 1; frame 0 also sets the palette (P).
Bytes AnimationFrame(int f, bool broken) {
  Bytes pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      pixels.push_back(static_cast<uint8_t>(10 * f + x / 8 + 4 * (y / 8) + 1));
  std::vector<Bytes> chunks;
  if (f == 0) {
    RGBPALETTE palette;
    imagetest::MakePalette(palette);
    Bytes colours = {1, 0, 0, 0};
    colours.insert(colours.end(), palette.GetEntry(), palette.GetEntry() + 768);
    chunks.push_back(Chunk(FLIC_CHUNK_COLOR_8BIT, colours));
  }
  chunks.push_back(broken ? Chunk(5, {1}) : Chunk(FLIC_CHUNK_RAW, pixels));
  return Frame(chunks);
}

std::string WriteAnimation(const std::string& name, int frames, int brokenFrame = -1) {
  std::vector<Bytes> list;
  for (int f = 0; f < frames; ++f)
    list.push_back(AnimationFrame(f, f == brokenFrame));
  return testsupport::WriteFile(testsupport::TempPath(name),
                                testsupport::AsString(Flic(FLIC_TYPE_FLC, frames, 32, 16, 5, list)));
}

TEST(LoadTexture, AnimationRecordsEveryFrameScaledAndInTheSystemPalette) {
  const std::string animation = WriteAnimation("frames.flc", 10);
  RGBPALETTE own;
  imagetest::MakePalette(own);
  RGBPALETTE reversed;
  ReversedPalette(own, reversed);
  const struct {
    const char* what;
    RGBPALETTE* system;
    bool remapped;
  } cases[] = {{"no system palette", nullptr, false},
               {"the animation's palette", &own, false},
               {"the same colours elsewhere", &reversed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    ASSERT_EQ(lib.library.LoadTexture(0, animation.c_str(), G3D_TEXTURE_FLIC, c.system), 1);
    ANIMIMAGE* texture = lib.Texture();
    ASSERT_EQ(texture->GetNumFrames(), 10);
    ASSERT_EQ(texture->GetWidth(), 256);
    // Shown in an order that steps back, so no frame depends on the last.
    for (int f : {3, 0, 9, 1, 5}) {
      SCOPED_TRACE(f);
      texture->SetFrame(f);
      int wrong = 0;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const int source = 10 * f + (x / 8) / 8 + 4 * ((y / 16) / 8) + 1;
          wrong += texture->SetOffset(x, y)[0] != (c.remapped ? 255 - source : source);
        }
      EXPECT_EQ(wrong, 0);
    }
  }
  // The scale is left as every caller expects it.
  EXPECT_EQ(grafix.xScaleNum, grafix.xScaleDen);
  EXPECT_EQ(grafix.yScaleNum, grafix.yScaleDen);
}

TEST(LoadTexture, AnimationThatDoesNotDecodeOrHasNoFramesIsRefused) {
  Library broken;
  EXPECT_EQ(
      broken.library.LoadTexture(0, WriteAnimation("broken.flc", 4, 2).c_str(), G3D_TEXTURE_FLIC, nullptr),
      0);
  EXPECT_EQ(grafix.xScaleNum, grafix.xScaleDen);
  Library empty;
  EXPECT_EQ(empty.library.LoadTexture(0, WriteAnimation("empty.flc", 0).c_str(), G3D_TEXTURE_FLIC, nullptr),
            0);
  Library missing;
  EXPECT_EQ(
      missing.library.LoadTexture(0, testsupport::TempPath("none.flc").c_str(), G3D_TEXTURE_FLIC, nullptr),
      0);
}

} // namespace
