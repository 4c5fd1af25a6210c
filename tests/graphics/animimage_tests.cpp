// ANIMIMAGE: run encoding of recorded frames, showing frames, the animation
// file and its rejection of bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/animimage.h"
#include "tests/support/testsupport.h"

using testsupport::TempPath;
using testsupport::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the buffer as it stands, so the result does not change when a later SetFrame or Fill
// writes new pixels into the same image.
Bytes Pixels(IMAGE& image) {
  return Bytes(image.GetBuffer(), image.GetBuffer() + image.GetImageSize());
}

// The size check keeps memcpy within the buffer. A failed ASSERT leaves only this helper, not the
// test that called it.
void Fill(IMAGE& image, const Bytes& bytes) {
  ASSERT_EQ(static_cast<int>(bytes.size()), image.GetImageSize());
  std::memcpy(image.GetBuffer(), bytes.data(), bytes.size());
}

// An animation w x h with the given frames, recorded from the image itself.
void Build(ANIMIMAGE& anim, int w, int h, const std::vector<Bytes>& frames) {
  // The order matters: the image first, then its base, then the frame records, and only then the
  // recording. Frame 0 serves as the base that later frames are encoded against, so the tests pass
  // the base pixels as their first frame.
  ASSERT_EQ(anim.Create(1, w, h), 1);
  ASSERT_EQ(anim.CreateBaseImage(), 1);
  ASSERT_EQ(anim.CreateFrames(static_cast<int>(frames.size())), 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    Fill(anim, frames[i]);
    // The animation is its own source here: Fill has just put the frame into its buffer, and the
    // block at (0, 0) is the whole image.
    anim.RecordFrame(static_cast<int>(i), &anim, 0, 0);
  }
}

Bytes Record(const ANIMIMAGE& anim, int index) {
  const ANIMFRAME* r = anim.GetFrameRecord(index);
  if (r == nullptr || r->data == nullptr)
    return {};
  return Bytes(r->data, r->data + r->dataSize);
}

// Each count is a 16-bit little-endian number: negative skips that many base pixels, positive
// announces that many literal bytes. So -3 is written as FD FF. Literal bytes themselves must be
// appended by the caller.
Bytes Runs(std::initializer_list<int> counts) {
  Bytes out;
  for (int c : counts) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  return out;
}

// The same n and seed give the same bytes. The seed shifts every byte by the same amount, so seeds
// 0 and 1 differ by 13 at each position and two such frames have no pixel in common.
Bytes Pattern(size_t n, int seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  return b;
}

// Little-endian. The cast to unsigned makes the shifts of negative values well defined: -2 becomes
// FE FF FF FF.
void PutInt(std::string& s, int32_t v) {
  for (int i = 0; i < 4; ++i)
    s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// The bytes of an animation file with the given header and payload.
std::string AnimFile(int w, int h, int bpp, int count, const std::string& payload) {
  // The literal gives nine letters and resize fills up to 32 with zeros, which also ends the
  // signature. Four integers of 4 bytes follow, so the payload starts at byte 48.
  std::string s("ANIMATION");
  s.resize(32, '\0');
  PutInt(s, w);
  PutInt(s, h);
  PutInt(s, bpp);
  PutInt(s, count);
  return s + payload;
}

} // namespace

// A skip run reaches at most 32767 pixels, so the 65536 equal pixels of a 256 x 256 texture need
// 32767 + 32767 + 2. A trailing skip is written out too, not left implied.
TEST(AnimImage, FramesEqualToTheBaseAreSkipRunsSplitAt32767) {
  struct Case {
    int w, h;
    Bytes runs;
  };
  const std::vector<Case> cases = {
      {100, 100, Runs({-10000})},
      {256, 256, Runs({-32767, -32767, -2})}, // a texture
      {32767, 1, Runs({-32767})},
      {32768, 1, Runs({-32767, -1})},
  };
  for (const Case& c : cases) {
    ANIMIMAGE anim;
    Bytes base = Pattern(static_cast<size_t>(c.w) * c.h, 1);
    Build(anim, c.w, c.h, {base, base});
    // A skip run is just its 2-byte count, so half the number of bytes is the number of runs.
    EXPECT_EQ(anim.GetFrameRecord(1)->runCount, static_cast<int>(c.runs.size() / 2)) << c.w << "x" << c.h;
    EXPECT_EQ(Record(anim, 1), c.runs) << c.w << "x" << c.h;
  }
}

// Only pixels 3 and 4 differ: skip 3, two literal bytes, skip 5. That makes 2 + 2 + 2 + 2 = 8
// bytes, fewer than the 10 raw ones, so the encoded form is kept.
TEST(AnimImage, DifferencesAreLiteralRuns) {
  Bytes base = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Bytes frame = base;
  frame[3] = 0xA3;
  frame[4] = 0xA4;
  ANIMIMAGE anim;
  Build(anim, 10, 1, {base, frame});
  Bytes expected = Runs({-3, 2});
  expected.push_back(0xA3);
  expected.push_back(0xA4);
  Bytes tail = Runs({-5});
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(anim.GetFrameRecord(1)->runCount, 3);
  EXPECT_EQ(Record(anim, 1), expected);
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), frame);
}

TEST(AnimImage, LongLiteralStretchIsSplitAndShownExactly) {
  Bytes base = Pattern(65536, 2);
  Bytes frame = base;
  // Adding 1 modulo 256 changes every one of the first 40000 pixels, so no skip can break the
  // literal stretch. It splits into 32767 + 7233, and 65536 - 40000 = 25536 pixels are left to
  // skip.
  for (int i = 0; i < 40000; ++i)
    frame[i] = static_cast<uint8_t>(base[i] + 1);
  ANIMIMAGE anim;
  Build(anim, 256, 256, {base, frame});
  const ANIMFRAME* r = anim.GetFrameRecord(1);
  EXPECT_EQ(r->runCount, 3); // 32767 literal, 7233 literal, 25536 skipped
  EXPECT_EQ(r->dataSize, 2 + 32767 + 2 + 7233 + 2);
  anim.SetFrame(0);
  EXPECT_EQ(Pixels(anim), base);
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), frame);
}

// With all four pixels changed, a literal run would take 2 + 4 = 6 bytes against 4 raw ones. A run
// count of -1 marks the data as plain pixels.
TEST(AnimImage, FrameThatWouldGrowIsStoredRaw) {
  Bytes base = {1, 2, 3, 4};
  Bytes frame = {9, 8, 7, 6};
  ANIMIMAGE anim;
  Build(anim, 2, 2, {base, frame});
  EXPECT_EQ(anim.GetFrameRecord(1)->runCount, -1);
  EXPECT_EQ(Record(anim, 1), frame);
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), frame);
}

TEST(AnimImage, FrameSelectionAndReRecording) {
  Bytes f0 = Pattern(64, 0), f1 = Pattern(64, 1), f2 = Pattern(64, 2), f3 = Pattern(64, 3);
  ANIMIMAGE anim;
  Build(anim, 8, 8, {f0, f1, f2});
  anim.SetFrame(2);
  EXPECT_EQ(Pixels(anim), f2);
  // Overwrites the shown pixels while frame 2 is selected. Frames 0 and 1 must still come out
  // right afterwards, so neither may depend on what the buffer held.
  Fill(anim, f3);
  anim.RecordFrame(2, &anim, 0, 0); // replaces the first record of frame 2
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), f1);
  anim.SetFrame(2);
  EXPECT_EQ(Pixels(anim), f3);
  anim.SetFrame(0);
  EXPECT_EQ(Pixels(anim), f0);
  // Frames run from 0 to 2, so 3 is the first index past the end. An index outside leaves the
  // picture shown before, here frame 0.
  for (int outside : {3, -1}) {
    anim.SetFrame(outside);
    EXPECT_EQ(Pixels(anim), f0) << outside;
  }
}

// Each source pixel holds 10 * y + x, so a value tells where it came from: 23 is row 2, column 3.
TEST(AnimImage, RecordsFromABlockOfAnotherImage) {
  IMAGE source;
  ASSERT_EQ(source.Create(1, 6, 5), 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      source.SetOffset(x, y)[0] = static_cast<uint8_t>(y * 10 + x);
  ANIMIMAGE anim;
  ASSERT_EQ(anim.Create(1, 3, 2), 1);
  ASSERT_EQ(anim.CreateBaseImage(), 1);
  ASSERT_EQ(anim.CreateFrames(2), 1);
  anim.RecordFrame(0, &source, 1, 1);
  // The 3 x 2 block at (3, 3) ends exactly at the right and bottom edges of the 6 x 5 source, the
  // last position that still fits. At (4, 4) it would need column 6 and row 5.
  anim.RecordFrame(1, &source, 3, 3);
  anim.SetFrame(0);
  EXPECT_EQ(Pixels(anim), (Bytes{11, 12, 13, 21, 22, 23}));
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), (Bytes{33, 34, 35, 43, 44, 45}));
  // A block reaching past the source is not read.
  anim.RecordFrame(1, &source, 4, 4);
  anim.RecordFrame(0, &source, -1, 0);
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), (Bytes{33, 34, 35, 43, 44, 45}));
}

// Selecting and recording must be harmless at each stage: before the image exists, and again once
// its records have been destroyed. A negative frame count is refused with 0.
TEST(AnimImage, FrameOperationsWithoutRecordsDoNothing) {
  ANIMIMAGE anim;
  anim.SetFrame(0);
  anim.RecordFrame(0, &anim, 0, 0);
  ASSERT_EQ(anim.Create(1, 4, 4), 1);
  EXPECT_EQ(anim.CreateBaseImage(), 1);
  ASSERT_EQ(anim.CreateFrames(3), 1);
  anim.DestroyFrames(); // the count stays, the records are gone
  anim.RecordFrame(1, &anim, 0, 0);
  anim.SetFrame(1);
  EXPECT_EQ(anim.GetNumFrames(), 0);
  EXPECT_EQ(anim.CreateFrames(-1), 0);
}

TEST(AnimImage, FileRoundTripShowsEveryFrame) {
  std::vector<Bytes> frames = {Pattern(300, 0), Pattern(300, 0), Pattern(300, 5)};
  // Pixel 17 was 17 * 7 = 119, so frame 1 differs from the base in this one pixel. Its record is
  // skip 17, one literal, skip 282: 2 + 3 + 2 = 7 bytes.
  frames[1][17] = 0;
  ANIMIMAGE anim;
  Build(anim, 20, 15, frames);
  std::string path = TempPath("round.anim");
  ASSERT_EQ(anim.Save(path.c_str()), 1);
  ANIMIMAGE loaded;
  ASSERT_EQ(loaded.Load(path.c_str()), 1);
  EXPECT_EQ(loaded.GetWidth(), 20);
  EXPECT_EQ(loaded.GetHeight(), 15);
  EXPECT_EQ(loaded.GetNumFrames(), 3);
  for (int i = 0; i < 3; ++i) {
    loaded.SetFrame(i);
    EXPECT_EQ(Pixels(loaded), frames[i]) << "frame " << i;
    EXPECT_EQ(Record(loaded, i), Record(anim, i)) << "frame " << i;
  }
  std::string bytes = testsupport::ReadFile(path);
  EXPECT_EQ(bytes.compare(0, 10, std::string("ANIMATION\0", 10)), 0);
  // The 48-byte header, the base image of 300 bytes, then for frames 1 and 2 a run count and a
  // data size (8 bytes) before the data. Frame 0 has no record in the file, since it is the base
  // image.
  EXPECT_EQ(bytes.size(), 48u + 300u + 2 * 8u + Record(anim, 1).size() + Record(anim, 2).size());

  ANIMIMAGE none;
  EXPECT_EQ(none.Save(TempPath("none.anim").c_str()), 0);
}

TEST(AnimImage, BadFilesAreRefusedWithoutAllocatingWhatTheyClaim) {
  // One run in 2 bytes: F0 FF is -16, which skips all 16 pixels of the 4 x 4 image, so this frame
  // looks like the base.
  std::string frameRecord;
  PutInt(frameRecord, 1);
  PutInt(frameRecord, 2);
  frameRecord += std::string("\xF0\xFF", 2); // skip 16
  const std::string base(16, 'b');
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string wrongSignature = AnimFile(4, 4, 1, 2, base + frameRecord);
  wrongSignature[0] = 'a';
  std::string noZero = AnimFile(4, 4, 1, 1, base);
  // Overwrites bytes 9 to 31, the zero after the name and all the padding, while the nine letters
  // stay right.
  std::memset(noZero.data() + 9, 'N', 23);
  std::string badRecord;
  PutInt(badRecord, -2);
  PutInt(badRecord, 0);
  // A raw frame must hold exactly the image's 16 bytes, but this record declares and carries 3.
  std::string shortRaw;
  PutInt(shortRaw, -1);
  PutInt(shortRaw, 3);
  shortRaw += "abc";
  const std::vector<Case> cases = {
      {"wrong signature", wrongSignature},
      {"signature without its zero byte", noZero},
      {"short header", AnimFile(4, 4, 1, 1, "").substr(0, 40)},
      {"bytes per pixel 4", AnimFile(4, 4, 4, 1, base + base + base + base)},
      {"zero width", AnimFile(0, 4, 1, 1, base)},
      {"negative height", AnimFile(4, -4, 1, 1, base)},
      {"huge size", AnimFile(60000, 60000, 3, 1, base)},
      {"truncated base image", AnimFile(4, 4, 1, 1, base.substr(0, 15))},
      {"negative frame count", AnimFile(4, 4, 1, -3, base)},
      {"huge frame count", AnimFile(4, 4, 1, 1000000000, base + frameRecord)},
      {"record data past the end", AnimFile(4, 4, 1, 2, base + frameRecord.substr(0, 9))},
      {"missing record", AnimFile(4, 4, 1, 3, base + frameRecord)},
      {"run count below -1", AnimFile(4, 4, 1, 2, base + badRecord)},
      {"raw frame of the wrong size", AnimFile(4, 4, 1, 2, base + shortRaw)},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile(TempPath("bad.anim"), c.bytes);
    ANIMIMAGE anim;
    EXPECT_EQ(anim.Load(path.c_str()), 0) << c.what;
    EXPECT_EQ(anim.IsCreated(), 0) << c.what;
    EXPECT_EQ(anim.GetNumFrames(), 0) << c.what;
  }
  ANIMIMAGE anim;
  EXPECT_EQ(anim.Load(TempPath("missing.anim").c_str()), 0);
  // The same header and record without a fault do load, so the refusals above come from the one
  // thing changed in each case.
  std::string good = WriteFile(TempPath("good.anim"), AnimFile(4, 4, 1, 2, base + frameRecord));
  ASSERT_EQ(anim.Load(good.c_str()), 1);
  anim.SetFrame(1);
  EXPECT_EQ(Pixels(anim), Bytes(16, 'b'));
}

TEST(AnimImage, HostileRunsStayInsideThePixels) {
  // Runs that claim far more bytes than the 4 x 4 image or the record holds.
  std::vector<Bytes> payloads = {
      Runs({30000, 0x4141}),   // literal run longer than the record
      Runs({-10, 20}),         // skip, then a literal past the pixels
      Runs({-32768, 5, 1, 2}), // skip past the end
      Runs({6}),               // count with no bytes after it
  };
  // Supplies the 20 literal bytes announced by the second payload, so there the pixels run out
  // before the record does.
  payloads[1].resize(payloads[1].size() + 20, 'L');
  for (size_t k = 0; k < payloads.size(); ++k) {
    std::string record;
    PutInt(record, 40);
    // Claims 40 runs, more than any payload holds, so decoding has to stop at the end of the data
    // and not trust the count. Load accepts these records; the limits apply when SetFrame shows
    // them.
    PutInt(record, static_cast<int>(payloads[k].size()));
    record.append(payloads[k].begin(), payloads[k].end());
    std::string path =
        WriteFile(TempPath("hostile.anim"), AnimFile(4, 4, 1, 2, std::string(16, 'b') + record));
    ANIMIMAGE anim;
    ASSERT_EQ(anim.Load(path.c_str()), 1) << k;
    anim.SetFrame(1);
    Bytes shown = Pixels(anim);
    EXPECT_EQ(shown.size(), 16u);
    // Skipping 10 leaves 6 of the 16 pixels, so of the 20 literal bytes only the first 6 are
    // shown. For the other payloads the test asks only that SetFrame returns and the size is
    // unchanged.
    if (k == 1) {
      Bytes expected(16, 'b');
      for (int i = 10; i < 16; ++i)
        expected[i] = 'L';
      EXPECT_EQ(shown, expected);
    }
  }
}
