// FLICFILE::Convert: after conversion every frame shown through the target
// palette looks exactly as before, for every kind of pixel chunk, and the
// colour chunks carry the target's colours.
#include <gtest/gtest.h>

#include <string>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::Bytes;
using testsupport::Chunk;
using testsupport::Flic;
using testsupport::Frame;

// A palette holding the same colours as source, in another order.
void Permute(const RGBPALETTE& source, RGBPALETTE& target) {
  for (int j = 0; j < 256; ++j)
    target.SetEntry(j, source.GetColor((j * 7 + 3) % 256));
}

// Plays both animations side by side: every pixel of the converted one,
// through the target palette, must have the original's colour.
void ExpectSameColours(FLICFILE& original, FLICFILE& converted, const RGBPALETTE& target) {
  ASSERT_EQ(original.GetNumFrames(), converted.GetNumFrames());
  for (int f = 0; f < original.GetNumFrames(); ++f) {
    ASSERT_EQ(original.PlayFrame(1), 1);
    ASSERT_EQ(converted.PlayFrame(1), 1);
    IMAGE* a = original.GetImage();
    IMAGE* b = converted.GetImage();
    for (int i = 0; i < a->GetImageSize(); ++i) {
      RGBCOLOR want = original.GetPalette()->GetColor(a->GetBuffer()[i]);
      RGBCOLOR got = target.GetColor(b->GetBuffer()[i]);
      ASSERT_TRUE(want.red == got.red && want.green == got.green && want.blue == got.blue)
          << "frame " << f << " pixel " << i;
    }
  }
}

// Width 5 (odd) and every pixel chunk kind, colours in 8-bit or 6-bit chunks.
Bytes EveryChunkKind(int colourType) {
  Bytes colours = {1, 0, 0, 8};
  for (int i = 0; i < 8; ++i)
    colours.insert(colours.end(), {uint8_t(4 + 4 * i), uint8_t(60 - 4 * i), uint8_t(8 * (i % 3))});
  return Flic(0xAF12, 5, 5, 3, 0,
              {Frame({Chunk(colourType, colours),
                      Chunk(FLIC_CHUNK_BYTE_RUN, {1, 5, 1, 2, 0xFB, 2, 3, 4, 5, 6, 2, 2, 7, 3, 0})}),
               Frame({Chunk(FLIC_CHUNK_BYTE_DELTA, {1, 0, 2, 0, 2, 0, 2, 3, 4, 1, 0xFE, 5, 1, 4, 1, 6})}),
               Frame({Chunk(FLIC_CHUNK_WORD_DELTA,
                            {2, 0, 3, 0x80, 2, 0, 0, 1, 7, 6, 1, 0xFF, 5, 4, 0xFF, 0xFF, 0, 0})}),
               Frame({Chunk(FLIC_CHUNK_RAW, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6})}),
               Frame({Chunk(FLIC_CHUNK_BLACK, {}), Chunk(FLIC_CHUNK_PREVIEW, {1, 2}),
                      Chunk(FLIC_CHUNK_BYTE_DELTA, {2, 0, 1, 0, 1, 1, 0xFD, 7})})});
}

TEST(FlicConvert, FramesLookTheSameThroughTheTargetPalette) {
  for (int colourType : {FLIC_CHUNK_COLOR_8BIT, FLIC_CHUNK_COLOR_6BIT}) {
    SCOPED_TRACE(colourType);
    std::string path = testsupport::WriteFile(testsupport::TempPath("kinds.flc"),
                                              testsupport::AsString(EveryChunkKind(colourType)));
    FLICFILE original, converted;
    ASSERT_EQ(original.Load(path.c_str()), 1);
    ASSERT_EQ(converted.Load(path.c_str()), 1);
    original.GetFirstPalette();
    RGBPALETTE target;
    Permute(*original.GetPalette(), target);
    ASSERT_EQ(converted.Convert(&target), 1);
    // The colours frame 0 sets are now the target's own at those indices.
    for (int i = 0; i < 8; ++i) {
      RGBCOLOR want = target.GetColor(i), got = converted.GetPalette()->GetColor(i);
      EXPECT_TRUE(want.red == got.red && want.green == got.green && want.blue == got.blue) << i;
    }
    // Play the converted animation with the target palette in force.
    ExpectSameColours(original, converted, target);
  }
}

TEST(FlicConvert, NeedsATargetAndLeavesUnknownChunksAlone) {
  FLICFILE flic;
  std::string path = testsupport::WriteFile(
      testsupport::TempPath("unknown.fli"),
      testsupport::AsString(
          Flic(0xAF11, 1, 2, 1, 0, {Frame({Chunk(FLIC_CHUNK_RAW, {1, 2}), Chunk(40, {1, 2})})})));
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  EXPECT_EQ(flic.Convert(nullptr), 0);
  RGBPALETTE target; // all black: every pixel maps to 0
  ASSERT_EQ(flic.Convert(&target), 1);
  const FLICCHUNK& raw = flic.GetFrameRecord(0)->chunks[0];
  const FLICCHUNK& unknown = flic.GetFrameRecord(0)->chunks[1];
  EXPECT_EQ(raw.data[0], 0);
  EXPECT_EQ(raw.data[1], 0);
  EXPECT_EQ(unknown.data[0], 1);
  EXPECT_EQ(unknown.data[1], 2);
}

TEST(FlicConvert, ARealAnimationLooksTheSameThroughTheTargetPalette) {
  CORV_REQUIRE_FIXTURES();
  std::string path = testsupport::FixturesDir() + "/real/flic/2422.flc";
  FLICFILE original, converted;
  ASSERT_EQ(original.Load(path.c_str()), 1);
  ASSERT_EQ(converted.Load(path.c_str()), 1);
  original.GetFirstPalette();
  RGBPALETTE target;
  Permute(*original.GetPalette(), target);
  ASSERT_EQ(converted.Convert(&target), 1);
  ExpectSameColours(original, converted, target);
}

} // namespace
