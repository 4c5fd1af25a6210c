// The true-colour pictures (PNG, JPEG, 24- and 32-bit BMP) against the
// references beside the shared fixtures, the hostile ones, the colour
// reducer, and their place in the image dispatch after the system's formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/bmpfiletool.h"
#include "imageio/colorreducer.h"
#include "imageio/truecolorimage.h"
#include "platform/globals.h"
#include "tests/imageio/fixturereference.h"
#include "tests/support/jsonvalue.h"
#include "tests/support/sha256.h"
#include "tests/support/testsupport.h"

namespace {

// Decodes PNG, JPEG and BMP files into TRUECOLORIMAGE and compares the pixels with stored hashes,
// with Pillow's output or with values worked out by hand. LoadPicture() opens and decodes a file,
// Channels() splits the result into colour or alpha bytes, and Sidecar() reads the JSON reference
// lying beside a fixture. The later tests pass decoded pictures to COLORREDUCER and then go
// through grafix.LoadImage(), which delivers an 8-bit image with a palette.
std::string Fixture(const std::string& relative) {
  return testsupport::FixturesDir() + "/" + relative;
}

// Returns -1 when the file cannot be opened and otherwise what Load() returned. The difference
// matters to the hostile files, where a missing fixture must not count as a refused one.
int LoadPicture(const std::string& path, TRUECOLORIMAGE& picture) {
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  if (file == nullptr)
    return -1;
  int result = picture.Load(file);
  fileSystem.Close(file);
  return result;
}

// The pixels are four bytes each, R, G, B, A. With alpha set only every fourth byte is collected,
// otherwise the three before it, so the result has one or three bytes per pixel, in the layout of
// the references.
std::string Channels(const TRUECOLORIMAGE& picture, bool alpha) {
  std::string bytes;
  const auto& pixels = picture.GetPixels();
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (alpha) {
      bytes += static_cast<char>(pixels[i + 3]);
    } else {
      bytes.append(reinterpret_cast<const char*>(pixels.data() + i), 3);
    }
  }
  return bytes;
}

// The reference is found by appending to the full file name, extension included, so a PNG and a
// BMP of the same name keep separate ones.
fixtures::JSONVALUE Sidecar(const std::string& path) {
  return fixtures::ParseJSON(testsupport::ReadFile(path + ".ref.json"));
}

// Pillow's decode of each JPEG as R, G, B bytes in NAME.pil: the decoders
// may differ by a few levels, so the comparison has a tolerance.
const char kPillowRGB[] = R"(
import sys
from PIL import Image
for name in sys.argv[1:]:
    with Image.open(name) as im:
        with open(name.replace('/', '_') + '.pil', 'wb') as out:
            out.write(im.convert('RGB').tobytes())
)";

} // namespace

TEST(TrueColorImage, LosslessFixturesDecodeToTheirReference) {
  CORV_REQUIRE_FIXTURES();
  const char* const files[] = {
      "real/truecolor/png/basn2c08.png",
      "real/truecolor/png/basn6a08.png",
      "real/truecolor/png/basn0g08.png",
      "real/truecolor/png/basn0g16.png",
      "real/truecolor/png/basn2c16.png",
      "real/truecolor/png/ftbbn3p08.png",
      "real/truecolor/png/ibasn6a08.png",
      "real/truecolor/png/rgb_trns.png",
      "real/truecolor/bmp/rgb32fakealpha.bmp",
      "real/truecolor/bmp/rgba32.bmp",
      "real/models/gltf/BoxTextured/CesiumLogoFlat.png",
      "real/bmp/g/rgb24.bmp",
  };
  for (const char* relative : files) {
    SCOPED_TRACE(relative);
    const std::string path = Fixture(relative);
    TRUECOLORIMAGE picture;
    ASSERT_EQ(LoadPicture(path, picture), 1) << picture.GetError();
    const fixtures::JSONVALUE ref = Sidecar(path);
    // A file Pillow refuses has ImageMagick's decode as its reference.
    const fixtures::JSONVALUE& decode = ref["ok"].boolean ? ref : ref["imagemagick_fallback"];
    EXPECT_EQ(picture.GetWidth(), decode["width"].AsInt());
    EXPECT_EQ(picture.GetHeight(), decode["height"].AsInt());
    // The still-image sidecars name the same hash pixel_sha256.
    const std::string& hash =
        decode.Has("rgb_sha256") ? decode["rgb_sha256"].text : decode["pixel_sha256"].text;
    EXPECT_EQ(testsupport::Sha256Hex(Channels(picture, false)), hash);
    // Alpha is compared only for fixtures whose .ref.alpha file has content; for the others the
    // colours alone decide.
    if (testsupport::ReadFile(path + ".ref.alpha").size() > 0) {
      EXPECT_TRUE(Channels(picture, true) == testsupport::ReadFile(path + ".ref.alpha")) << "alpha differs";
    }
  }
}

TEST(TrueColorImage, JpegFixturesMatchPillowWithinTolerance) {
  CORV_REQUIRE_FIXTURES();
  std::string why;
  if (!testsupport::HavePillow(why))
    GTEST_SKIP() << why;
  const char* const files[] = {
      "real/truecolor/jpeg/hopper.jpg",          "real/truecolor/jpeg/testorig.jpg",
      "real/truecolor/jpeg/hopper_gray.jpg",     "real/truecolor/jpeg/app13-multiple.jpg",
      "real/truecolor/jpeg/pil_sample_cmyk.jpg", "real/truecolor/jpeg/testimgari.jpg",
      "real/models/obj/spider/drkwood2.jpg",     "real/models/obj/spider/engineflare1.jpg",
      "real/models/obj/spider/SpiderTex.jpg",
  };
  // The script replaces the slashes in each path by underscores and writes to its working
  // directory. Running it here keeps the output out of the fixture tree and away from results of
  // an earlier run.
  const std::string dir = testsupport::FreshDir("jpeg-pillow");
  std::vector<std::string> args = {"-c", kPillowRGB};
  for (const char* relative : files)
    args.push_back(Fixture(relative));
  auto run = testsupport::RunProgram(testsupport::DEBIAN_PYTHON, args, dir);
  ASSERT_EQ(run.status, 0) << run.error;
  for (const char* relative : files) {
    SCOPED_TRACE(relative);
    const std::string path = Fixture(relative);
    TRUECOLORIMAGE picture;
    ASSERT_EQ(LoadPicture(path, picture), 1) << picture.GetError();
    const fixtures::JSONVALUE ref = Sidecar(path);
    EXPECT_EQ(picture.GetWidth(), ref["width"].AsInt());
    EXPECT_EQ(picture.GetHeight(), ref["height"].AsInt());
    // Repeats the script's renaming: /a/b.jpg is found as _a_b.jpg.pil. The two must change
    // together.
    std::string name = path;
    for (char& c : name)
      if (c == '/')
        c = '_';
    const std::string expected = testsupport::ReadFile(dir + "/" + name + ".pil");
    const std::string actual = Channels(picture, false);
    // Checked before the loop, which indexes both strings by the length of the first.
    ASSERT_EQ(actual.size(), expected.size());
    int worst = 0;
    // The casts to uint8_t are needed where char is signed: 7Fh and 80h are one level apart but
    // would count as 127 and -128, a difference of 255.
    for (size_t i = 0; i < actual.size(); ++i)
      worst = std::max(worst, std::abs(static_cast<uint8_t>(actual[i]) - static_cast<uint8_t>(expected[i])));
    // The limit is on the worst single channel value, not on a mean, so one badly decoded block is
    // enough to fail.
    EXPECT_LE(worst, 3) << "largest difference from Pillow's decode";
  }
}

TEST(TrueColorImage, HostileFilesFailOrFinishCleanly) {
  CORV_REQUIRE_FIXTURES();
  // A truncated JPEG may still yield a picture, so for that file either outcome passes. Whichever
  // it is, the state must be whole: a complete pixel buffer on success, or no pixels and an error
  // text on failure.
  const struct {
    const char* relative;
    bool readable; // whether a decode is acceptable at all
  } cases[] = {
      {"real/truecolor/png/hostile/badcrc.png", false},
      {"real/truecolor/png/hostile/huge_IDAT.png", false},
      {"real/truecolor/jpeg/hostile/truncated_jpeg.jpg", true},
      {"real/bmp/b/shortfile.bmp", false},
      {"real/bmp/b/reallybig.bmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    TRUECOLORIMAGE picture;
    const int result = LoadPicture(Fixture(c.relative), picture);
    if (result == 1) {
      EXPECT_TRUE(c.readable);
      EXPECT_EQ(picture.GetPixels().size(),
                static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 4);
    } else {
      // Also catches the -1 of a fixture that could not be opened.
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(picture.GetError().empty());
      EXPECT_TRUE(picture.GetPixels().empty());
    }
  }
}

TEST(TrueColorImage, BmpMasksAndRowOrder) {
  // A 2 x 2 top-down 32-bit file with 4-bit masks: red in the top nibble of
  // the high byte, green, blue, and alpha in the low nibble.
  std::string file = "BM";
  // Appends the low n bytes of v, lowest first, as BMP fields are stored.
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // File size and reserved field are left at 0. The pixel offset is 14 + 40 + 12 = 66, just behind
  // the three masks.
  le(0, 4), le(0, 4), le(14 + 40 + 12, 4);
  // The height of -2 marks the rows as stored from the top down, and the compression value 3
  // announces masks after the header.
  le(40, 4), le(2, 4), le(static_cast<uint32_t>(-2), 4), le(1, 2), le(32, 2), le(3, 4);
  le(0, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
  // Only red, green and blue masks are written, and the expected pixels all have alpha 255.
  le(0xF0000000u, 4), le(0x0F000000u, 4), le(0x00F00000u, 4);
  le(0xF0000000u, 4), le(0x0F000000u, 4); // red, green
  // Four bits are stretched to eight so that 15 becomes 255, which is a factor of 17. The nibble 8
  // therefore gives 8 * 17 = 136 for red and blue, not 128.
  le(0x00F00000u, 4), le(0x80800000u, 4); // blue, half red and half blue
  const std::string path = testsupport::WriteFile(testsupport::TempPath("masks.bmp"), file);
  TRUECOLORIMAGE picture;
  ASSERT_EQ(LoadPicture(path, picture), 1) << picture.GetError();
  const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 136, 0, 136, 255};
  EXPECT_EQ(picture.GetPixels(), expected);
}

TEST(ColorReducer, FewColoursStayExactManyAreReducedRepeatably) {
  CORV_REQUIRE_FIXTURES();
  // The paletted PNG has fewer than 256 colours: every pixel keeps its own.
  TRUECOLORIMAGE few;
  ASSERT_EQ(LoadPicture(Fixture("real/models/gltf/BoxTextured/CesiumLogoFlat.png"), few), 1);
  IMAGE image;
  RGBPALETTE palette;
  std::string error;
  ASSERT_EQ(COLORREDUCER::Reduce(few, 256, false, &image, &palette, &error), 1) << error;
  // Belongs to the latest Reduce() call and not to an image, so it has to be read before the next
  // one.
  EXPECT_TRUE(COLORREDUCER::WasExact());
  for (int y = 0; y < few.GetHeight(); ++y)
    for (int x = 0; x < few.GetWidth(); ++x) {
      const uint8_t* original = few.GetPixels().data() + (static_cast<size_t>(y) * few.GetWidth() + x) * 4;
      // The index picks a 3-byte palette entry, while the original pixel beside it takes four
      // bytes, hence the two different factors.
      const uint8_t* entry = palette.GetEntry() + image.SetOffset(x, y)[0] * 3;
      ASSERT_TRUE(entry[0] == original[0] && entry[1] == original[1] && entry[2] == original[2])
          << x << "," << y;
    }

  // A photo: 256 colours close to it, the same every time; 16 colours use
  // at most 16 indices; dithering changes the pixels, not the size.
  TRUECOLORIMAGE photo;
  ASSERT_EQ(LoadPicture(Fixture("real/truecolor/jpeg/hopper.jpg"), photo), 1);
  IMAGE first, second, dithered, sixteen;
  RGBPALETTE p1, p2, p3, p4;
  ASSERT_EQ(COLORREDUCER::Reduce(photo, 256, false, &first, &p1, &error), 1) << error;
  EXPECT_FALSE(COLORREDUCER::WasExact());
  // Same arguments as the call before, into other objects, so that pixels and palette of the two
  // runs can be compared byte for byte.
  ASSERT_EQ(COLORREDUCER::Reduce(photo, 256, false, &second, &p2, &error), 1);
  ASSERT_EQ(COLORREDUCER::Reduce(photo, 256, true, &dithered, &p3, &error), 1);
  ASSERT_EQ(COLORREDUCER::Reduce(photo, 16, false, &sixteen, &p4, &error), 1);
  // The comparisons below treat each buffer as one block of this many indices, which needs rows
  // that follow each other without padding.
  const size_t bytes = static_cast<size_t>(photo.GetWidth()) * photo.GetHeight();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.GetBuffer()), bytes),
            std::string(reinterpret_cast<char*>(second.GetBuffer()), bytes));
  EXPECT_TRUE(p1.IsIdentical(p2));
  EXPECT_NE(std::string(reinterpret_cast<char*>(first.GetBuffer()), bytes),
            std::string(reinterpret_cast<char*>(dithered.GetBuffer()), bytes));
  // Adds up the distance of all three channels between each pixel's palette colour and the photo;
  // dividing by bytes * 3 gives the mean per channel.
  double error256 = 0;
  std::set<int> used16;
  for (size_t i = 0; i < bytes; ++i) {
    const uint8_t* entry = p1.GetEntry() + first.GetBuffer()[i] * 3;
    for (int c = 0; c < 3; ++c)
      error256 += std::abs(entry[c] - photo.GetPixels()[i * 4 + c]);
    used16.insert(sixteen.GetBuffer()[i]);
  }
  EXPECT_LT(error256 / (bytes * 3), 4.0) << "mean difference per channel";
  EXPECT_LE(used16.size(), 16u);
  // The lower limit catches a reducer that stays within 16 colours by collapsing the photo to a
  // handful.
  EXPECT_GE(used16.size(), 8u);
}

TEST(ImageDispatch, TrueColourPicturesLoadAfterTheSystemFormats) {
  CORV_REQUIRE_FIXTURES();
  // The BMP tool keeps refusing 24 bits; the dispatch reads them after it.
  const std::string rgb24 = Fixture("real/bmp/g/rgb24.bmp");
  {
    FILE* file = fileSystem.Open(rgb24.c_str(), FILE_BINARY);
    ASSERT_NE(file, nullptr);
    BMPFILETOOL tool(file);
    IMAGE image;
    RGBPALETTE palette;
    // An EXPECT and not an ASSERT, so the file is still closed when the check fails.
    EXPECT_EQ(tool.LoadImage(&image, &palette), 0);
    fileSystem.Close(file);
  }
  const struct {
    const char* relative;
    int width, height;
  } cases[] = {
      {"real/bmp/g/rgb24.bmp", 127, 64},
      {"real/truecolor/png/basn2c16.png", 32, 32},
      {"real/truecolor/jpeg/testorig.jpg", 227, 149},
      {"real/models/obj/spider/SpiderTex.jpg", 249, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_EQ(grafix.LoadImage(Fixture(c.relative).c_str(), &image, &palette), 1);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    // Whatever depth the file had, 16-bit PNG channels included, the caller receives palette
    // indices.
    EXPECT_EQ(image.GetFormat(), IMAGE_FORMAT_8BIT);
  }
  // A damaged PNG fails as any unreadable picture does, with its reason on
  // standard error.
  IMAGE image;
  RGBPALETTE palette;
  // Capturing has to begin before the load and ends with GetCapturedStderr(), so only this load's
  // message is examined.
  testing::internal::CaptureStderr();
  EXPECT_EQ(grafix.LoadImage(Fixture("real/truecolor/png/hostile/badcrc.png").c_str(), &image, &palette), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  // The colon and space after the name show that a reason is meant to follow it.
  EXPECT_NE(said.find("badcrc.png: "), std::string::npos) << said;
  EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
}
