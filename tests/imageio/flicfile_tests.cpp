// FLICFILE on small hand-made animations: loading and its refusals, frame
// stepping and wrapping, every chunk operation with its edges, and the
// palette conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Load takes a path, so the bytes go through a temporary file. The result is Load's own, 1 or 0,
// which lets refusal tests use the same helper.
int LoadBytes(FLICFILE& flic, const Bytes& bytes, const std::string& name = "test.flc") {
  std::string path = testsupport::WriteFile(testsupport::TempPath(name), testsupport::AsString(bytes));
  return flic.Load(path.c_str());
}

// The image as rows of hex digits, one per pixel (values above 15 as '*').
std::vector<std::string> Rows(IMAGE* image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image->GetHeight(); ++y) {
    std::string row;
    const uint8_t* p = image->SetOffset(0, y);
    for (int x = 0; x < image->GetWidth(); ++x)
      row += p[x] < 16 ? "0123456789ABCDEF"[p[x]] : '*';
    rows.push_back(row);
  }
  return rows;
}

// A raw-frame chunk that fills a w x h image with one value.
Bytes Fill(int w, int h, uint8_t value) {
  // Raw data is the rows back to back with no padding, so exactly w * h bytes fill the image.
  return Chunk(FLIC_CHUNK_RAW, Bytes(static_cast<size_t>(w * h), value));
}

// A byte-delta chunk that sets pixel (x, 0) to value.
Bytes SetPixel(int x, uint8_t value) {
  return Chunk(FLIC_CHUNK_BYTE_DELTA, {0, 0, 1, 0, 1, static_cast<uint8_t>(x), 1, value});
}

TEST(FlicLoad, TypeWordDecidesFliOrFlc) {
  struct Case {
    int type;
    int loads;
    // Expected IsFLCFile, which must also be 0 for a type that is refused.
    int flc;
  } cases[] = {{0xAF11, 1, 0}, {0xAF12, 1, 1}, {0xAF13, 0, 0}, {0x1234, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FLICFILE flic;
    EXPECT_EQ(LoadBytes(flic, Flic(c.type, 1, 2, 2, 3, {Frame({Fill(2, 2, 1)})})), c.loads);
    EXPECT_EQ(flic.IsFLCFile(), c.flc);
  }
  FLICFILE missing;
  EXPECT_EQ(missing.Load(testsupport::TempPath("no-such.fli").c_str()), 0);
  EXPECT_EQ(missing.Load(nullptr), 0);
}

TEST(FlicLoad, ZeroFramesLoadWithoutAnImage) {
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Flic(0xAF11, 0, 8, 8, 5, {})), 1);
  EXPECT_EQ(flic.GetNumFrames(), 0);
  EXPECT_EQ(flic.GetImage(), nullptr);
  EXPECT_EQ(flic.PlayFrame(1), 0);
  // With no frames there is nothing to show, so creating an image, playing and seeking all report
  // 0, while Load and Convert still count as successes.
  EXPECT_EQ(flic.CreateImage(), 0);
  EXPECT_EQ(flic.SetFrame(0), 0);
  RGBPALETTE target;
  EXPECT_EQ(flic.Convert(&target), 1);
}

TEST(FlicLoad, HeaderFieldsAndOnlyTheCountedFrames) {
  FLICFILE flic;
  // Two frames in the file, one counted (the ring frame is not read).
  ASSERT_EQ(LoadBytes(flic, Flic(0xAF11, 1, 3, 2, -7, {Frame({Fill(3, 2, 1)}), Frame({Chunk(5, {})})})), 1);
  EXPECT_EQ(flic.GetNumFrames(), 1);
  EXPECT_EQ(flic.GetImageWidth(), 3);
  EXPECT_EQ(flic.GetImageHeight(), 2);
  // The builder stores -7 as the word 0xFFF9, so this shows that the speed is read as a signed
  // 16-bit value.
  EXPECT_EQ(flic.GetDefaultSpeed(), -7);
  EXPECT_EQ(flic.GetFrame(), 0);
  ASSERT_NE(flic.GetImage(), nullptr);
  // Load creates the image but applies no frame: frame 0 would fill it with 1, and the pixels are
  // still 0.
  EXPECT_EQ(Rows(flic.GetImage()), (std::vector<std::string>{"000", "000"}));
  EXPECT_EQ(flic.GetLoopLimit(), -1);
  EXPECT_EQ(flic.GetSpeed(), -1);
  EXPECT_EQ(flic.GetMissingBytes(), 0);
}

TEST(FlicLoad, RefusesCountsAndSizesTheFileCannotHold) {
  // The cases below patch this frame by offset. Bytes 0 to 3 are the frame size, 4 and 5 the type,
  // 6 and 7 the chunk count, and the first chunk starts at 16. That chunk takes 6 + 4 = 10 bytes,
  // so the frame size is 26, and writing 24 there makes the chunk overrun its frame by two bytes.
  Bytes good = Frame({Fill(2, 2, 1)});
  auto withByte = [](Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  // Drops n bytes from the end without letting the size underflow. Cutting 1 from a file with no
  // frames leaves 127 bytes, one less than a header.
  auto cut = [](Bytes b, size_t n) {
    b.resize(b.size() > n ? b.size() - n : 0);
    return b;
  };
  Bytes zeroChunk = Frame({Chunk(FLIC_CHUNK_BLACK, {})});
  zeroChunk[16] = 0; // chunk size 0: a reader that steps by it never moves
  // A size of 3 is not zero but still less than the 6 bytes of the chunk's own header.
  Bytes tinyChunk = withByte(zeroChunk, 16, 3);
  Bytes pastFrame = withByte(good, 0, 24); // frame size smaller than its chunk
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"frame count beyond the file", Flic(0xAF11, 1000, 2, 2, 0, {good})},
      {"header counts more frames than there are", Flic(0xAF11, 2, 4, 4, 0, {Frame({Fill(4, 4, 1)})})},
      {"chunk count beyond the frame", Flic(0xAF11, 1, 2, 2, 0, {withByte(good, 6, 200)})},
      {"chunk of size 0", Flic(0xAF11, 1, 2, 2, 0, {zeroChunk})},
      {"chunk smaller than its header", Flic(0xAF11, 1, 2, 2, 0, {tinyChunk})},
      {"chunk running past its frame", Flic(0xAF11, 1, 2, 2, 0, {pastFrame})},
      {"frame two bytes past the end of the file", cut(Flic(0xAF11, 1, 2, 2, 0, {good}), 2)},
      {"not a frame where one is expected", Flic(0xAF11, 1, 2, 2, 0, {withByte(good, 4, 0x12)})},
      {"short header", cut(Flic(0xAF11, 0, 2, 2, 0, {}), 1)},
      {"image beyond the size limit", Flic(0xAF11, 1, 5000, 5000, 0, {Frame({})})},
      {"prefix chunk past the end of the file",
       Flic(0xAF12, 1, 2, 2, 0, {withByte(withByte(good, 4, 0x00), 5, 0xF1)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case, so the checks cannot pass or fail on what an earlier case left
    // behind.
    FLICFILE flic;
    EXPECT_EQ(LoadBytes(flic, c.file), 0);
    EXPECT_EQ(flic.GetImage(), nullptr);
    // Nothing of the failed file stays to be played.
    EXPECT_EQ(flic.GetNumFrames(), 0);
    EXPECT_EQ(flic.PlayFrame(1), 0);
  }
}

TEST(FlicLoad, PrefixChunksAreSkippedAndAMissingPadByteIsTolerated) {
  for (int prefixType : {FLIC_PREFIX_TYPE, FLIC_PREFIX_TYPE_OLD}) {
    // 34 data bytes and the 6-byte chunk header make 40 bytes, the size stored in byte 0. The type
    // is then patched into bytes 4 and 5, low byte first.
    Bytes prefix = Chunk(0, Bytes(34, 0xEE));
    prefix[0] = 40; // a prefix carries a 16-byte header like a frame
    prefix[4] = static_cast<uint8_t>(prefixType & 0xFF);
    prefix[5] = static_cast<uint8_t>(prefixType >> 8);
    FLICFILE flic;
    // The header counts one frame although two blocks follow it: the prefix must not use up the
    // frame count, or the real frame would never be read.
    ASSERT_EQ(LoadBytes(flic, Flic(0xAF12, 1, 2, 1, 0, {prefix, Frame({Fill(2, 1, 7)})})), 1) << prefixType;
    ASSERT_EQ(flic.PlayFrame(1), 1);
    EXPECT_EQ(Rows(flic.GetImage()), (std::vector<std::string>{"77"}));
  }
  // The frame's size counts a pad byte after an odd chunk; the file lacks it.
  Bytes odd = Frame({Chunk(FLIC_CHUNK_RAW, {1, 2, 3})});
  // The chunk takes 6 + 3 = 9 bytes, so the frame is 25 bytes long. Raising its size to 26 claims
  // one byte more than the file has, and that byte is the one reported as missing.
  odd[0] = static_cast<uint8_t>(odd[0] + 1);
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Flic(0xAF12, 1, 3, 1, 0, {odd})), 1);
  EXPECT_EQ(flic.GetMissingBytes(), 1);
  ASSERT_EQ(flic.PlayFrame(1), 1);
  EXPECT_EQ(Rows(flic.GetImage()), (std::vector<std::string>{"123"}));
  // An even chunk whose last (pad) byte is cut off reads it as 0.
  Bytes even = Frame({Chunk(FLIC_CHUNK_RAW, {1, 2, 3, 0})});
  Bytes file = Flic(0xAF12, 1, 3, 1, 0, {even});
  file.pop_back();
  FLICFILE padded;
  ASSERT_EQ(LoadBytes(padded, file), 1);
  EXPECT_EQ(padded.GetMissingBytes(), 1);
  ASSERT_EQ(padded.PlayFrame(1), 1);
  EXPECT_EQ(Rows(padded.GetImage()), (std::vector<std::string>{"123"}));
  // An odd chunk cut short loses a real data byte: refused.
  Bytes oddCut = Flic(0xAF12, 1, 3, 1, 0, {Frame({Chunk(FLIC_CHUNK_RAW, {1, 2, 3})})});
  // The chunk size is 9, an odd number, so its last byte is the pixel 3 and not padding. That is
  // what separates this file from the even one above, which loads.
  oddCut.pop_back();
  FLICFILE refused;
  EXPECT_EQ(LoadBytes(refused, oddCut), 0);
}

// Four frames; frame i sets pixel (i, 0) to i + 1, frame 0 clears first.
Bytes Steps() {
  // Played in order, the row goes 1000, 1200, 1230, 1234. Since frames 1 to 3 only add a pixel,
  // the row shows exactly which frames have been applied since the last clear.
  return Flic(0xAF11, 4, 4, 1, 2,
              {Frame({Chunk(FLIC_CHUNK_BLACK, {}), SetPixel(0, 1)}), Frame({SetPixel(1, 2)}),
               Frame({SetPixel(2, 3)}), Frame({SetPixel(3, 4)})});
}

TEST(FlicPlay, SetFrameClampsAndReplaysFromTheStart) {
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Steps()), 1);
  EXPECT_EQ(flic.PlayFrame(0), 1); // applies frame 0 without moving on
  EXPECT_EQ(flic.GetFrame(), 0);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1000");
  // SetFrame(n) applies the frames before n and leaves n as the next to play. After SetFrame(2)
  // the row is 1200: frames 0 and 1 are in, and frame 2, which would set the 3, is not.
  EXPECT_EQ(flic.SetFrame(2), 1);
  EXPECT_EQ(flic.GetFrame(), 2);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1200");
  EXPECT_EQ(flic.SetFrame(-5), 1);
  EXPECT_EQ(flic.GetFrame(), 0);
  // Positions are clamped to 0 and to the last index, here 3, so the row stops at 1230 with frame
  // 3 still to be played.
  EXPECT_EQ(flic.SetFrame(99), 1);
  EXPECT_EQ(flic.GetFrame(), 3);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1230");
  EXPECT_EQ(flic.SetFrame(1), 1); // back: frame 0 (which clears) is applied again
  EXPECT_EQ(flic.GetFrame(), 1);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1000");
}

TEST(FlicPlay, WrapsAfterTheLastFrame) {
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Steps()), 1);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(flic.PlayFrame(1), 1);
  // After the last frame the position is 4, one past the last valid index, and the finished
  // picture stays up. The wrap happens on the next PlayFrame, which applies frame 0 and moves on
  // to 1.
  EXPECT_EQ(flic.GetFrame(), 4);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1234");
  ASSERT_EQ(flic.PlayFrame(1), 1);
  EXPECT_EQ(flic.GetFrame(), 1);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1000");
}

TEST(FlicPlay, SetDisplayKeepsTheFrameShown) {
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Steps()), 1);
  ASSERT_EQ(flic.SetFrame(3), 1);
  // The position and the pixels must both survive the change of display: with frame 3 next, the
  // row still shows frames 0 to 2.
  EXPECT_EQ(flic.SetDisplay(5), 1);
  EXPECT_EQ(flic.GetDisplay(), 5);
  EXPECT_NE(flic.GetImage(), nullptr);
  EXPECT_EQ(flic.GetFrame(), 3);
  EXPECT_EQ(Rows(flic.GetImage())[0], "1230");
}

TEST(FlicPlay, AnUnknownChunkFailsTheFrameAfterWhatCameBefore) {
  FLICFILE flic;
  ASSERT_EQ(
      LoadBytes(flic, Flic(0xAF11, 1, 2, 1, 0,
                           {Frame({Chunk(FLIC_CHUNK_PREVIEW, {9, 9}), SetPixel(1, 5), Chunk(5, {1})})})),
      1);
  // Chunks are applied in file order. The preview leaves no 9s in the image, the pixel 5 is
  // written, and then type 5 fails the frame. The pixel is not undone, but the position stays at 0
  // because a failed frame does not advance.
  EXPECT_EQ(flic.PlayFrame(1), 0);
  EXPECT_EQ(flic.GetFrame(), 0);
  EXPECT_EQ(Rows(flic.GetImage())[0], "05");
}

TEST(FlicPlay, SetFrameStopsAtAFrameThatFails) {
  FLICFILE flic;
  ASSERT_EQ(
      LoadBytes(flic, Flic(0xAF11, 3, 2, 1, 0, {Frame({SetPixel(0, 1)}), Frame({Chunk(5, {})}), Frame({})})),
      1);
  // Reaching frame 2 means applying frames 0 and 1. Frame 0 succeeds and moves the position to 1,
  // frame 1 fails, and the position stays on the frame that failed.
  EXPECT_EQ(flic.SetFrame(2), 0);
  EXPECT_EQ(flic.GetFrame(), 1);
}

// One pixel chunk applied over an image filled with F.
struct PixelCase {
  const char* what;
  int width;
  int height;
  int type;
  // Without the 6-byte chunk header, which Chunk adds.
  Bytes data;
  // What PlayFrame must return: 0 when the chunk's data is bad or runs out, 1 also when pixels
  // were merely clipped at an edge.
  int result;
  // Checked after failures too, so it also fixes how much of a bad chunk is kept.
  std::vector<std::string> rows;
};

// Two kinds of excess are told apart. Pixels aimed outside the image are dropped and the chunk
// still succeeds: a run of 5 from column 3 of a 4-pixel row writes one pixel and does not spill
// into the next row. Data that ends too soon fails the chunk: a byte-delta literal cut short
// writes nothing, while byte run and raw keep what came before the end.
TEST(FlicChunks, PixelChunksWriteWhatTheyNameAndNothingOutside) {
  // The size byte has opposite meanings in two chunk kinds. In a byte delta, 2 is a literal of two
  // bytes and 0xFE (256 - 254 = 2) repeats one byte twice. In a byte run, 2 repeats and 0xFE is
  // the literal, so {2, 2, 1, 0xFE, 2, 3} gives 1123, its first byte being the packet count that
  // the reader does not rely on. In a word delta, the word 0xFFFF skips one line and is not
  // counted as a line, and 0x8007 puts 7 in the last pixel.
  const PixelCase cases[] = {
      {"byte delta: 3 lines skipped, literal after a column skip",
       4,
       5,
       FLIC_CHUNK_BYTE_DELTA,
       {3, 0, 1, 0, 1, 1, 2, 1, 2},
       1,
       {"FFFF", "FFFF", "FFFF", "F12F", "FFFF"}},
      {"byte delta: a run of 256 - size",
       4,
       1,
       FLIC_CHUNK_BYTE_DELTA,
       {0, 0, 1, 0, 1, 1, 0xFE, 7},
       1,
       {"F77F"}},
      {"byte delta: two lines, two packets",
       4,
       2,
       FLIC_CHUNK_BYTE_DELTA,
       {0, 0, 2, 0, 2, 0, 1, 1, 1, 0xFF, 2, 1, 3, 1, 3},
       1,
       {"1F2F", "FFF3"}},
      {"byte delta: run past the right edge",
       4,
       2,
       FLIC_CHUNK_BYTE_DELTA,
       {0, 0, 1, 0, 1, 3, 0xFB, 1},
       1,
       {"FFF1", "FFFF"}},
      {"byte delta: literal past the right edge",
       3,
       1,
       FLIC_CHUNK_BYTE_DELTA,
       {0, 0, 1, 0, 1, 2, 3, 1, 2, 3},
       1,
       {"FF1"}},
      {"byte delta: more lines than the image",
       2,
       2,
       FLIC_CHUNK_BYTE_DELTA,
       {1, 0, 5, 0, 1, 0, 1, 4, 1, 0, 1, 5},
       1,
       {"FF", "4F"}},
      {"byte delta: skip beyond the image",
       2,
       2,
       FLIC_CHUNK_BYTE_DELTA,
       {9, 0, 1, 0, 1, 0, 1, 4},
       1,
       {"FF", "FF"}},
      {"byte delta: data ends inside a packet",
       4,
       1,
       FLIC_CHUNK_BYTE_DELTA,
       {0, 0, 1, 0, 1, 0, 3, 1, 2},
       0,
       {"FFFF"}},
      {"word delta: line skip, literal word, repeated word",
       4,
       3,
       FLIC_CHUNK_WORD_DELTA,
       {2, 0, 0xFF, 0xFF, 1, 0, 0, 1, 1, 2, 1, 0, 1, 0xFF, 3, 4},
       1,
       {"FFFF", "12FF", "F34F"}},
      {"word delta: repeat of two words",
       5,
       1,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 1, 0, 0, 0xFE, 5, 6},
       1,
       {"5656F"}},
      {"word delta: top bits 10 put the low byte in the last pixel",
       5,
       1,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 7, 0x80, 1, 0, 0, 1, 1, 2},
       1,
       {"12FF7"}},
      {"word delta: last-pixel word after a line skip",
       3,
       2,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 0xFF, 0xFF, 9, 0x80, 0, 0},
       1,
       {"FFF", "FF9"}},
      {"word delta: top bits 01 fail the chunk", 4, 1, FLIC_CHUNK_WORD_DELTA, {1, 0, 1, 0x40}, 0, {"FFFF"}},
      {"word delta: literal words past the right edge",
       3,
       1,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 1, 0, 2, 2, 1, 2, 3, 4},
       1,
       {"FF1"}},
      {"word delta: skip beyond the image",
       2,
       2,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 0xF0, 0xFF, 1, 0, 0, 1, 1, 1},
       1,
       {"FF", "FF"}},
      {"word delta: data ends before the packet count",
       2,
       2,
       FLIC_CHUNK_WORD_DELTA,
       {1, 0, 0xFF},
       0,
       {"FF", "FF"}},
      {"byte run: runs and literals per row",
       4,
       2,
       FLIC_CHUNK_BYTE_RUN,
       {2, 2, 1, 0xFE, 2, 3, 1, 4, 6},
       1,
       {"1123", "6666"}},
      {"byte run: a run longer than the row stops at its end",
       4,
       2,
       FLIC_CHUNK_BYTE_RUN,
       {1, 6, 1, 1, 0xFC, 2, 3, 4, 5},
       1,
       {"1111", "2345"}},
      {"byte run: the count byte does not end the row early",
       4,
       1,
       FLIC_CHUNK_BYTE_RUN,
       {1, 2, 1, 2, 2},
       1,
       {"1122"}},
      {"byte run: data ends inside a row", 4, 2, FLIC_CHUNK_BYTE_RUN, {1, 4, 3, 1}, 0, {"3333", "FFFF"}},
      {"raw frame", 3, 2, FLIC_CHUNK_RAW, {1, 2, 3, 4, 5, 6}, 1, {"123", "456"}},
      {"raw frame too short: what it holds, then failure",
       3,
       2,
       FLIC_CHUNK_RAW,
       {1, 2, 3, 4},
       0,
       {"123", "4FF"}},
      {"black", 2, 2, FLIC_CHUNK_BLACK, {}, 1, {"00", "00"}},
      {"preview is ignored", 2, 1, FLIC_CHUNK_PREVIEW, {1, 2, 3}, 1, {"FF"}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.what);
    FLICFILE flic;
    // Both chunks sit in the same frame, the fill first, so one PlayFrame call runs them in order.
    // An F in the result is a pixel the tested chunk left alone, except where its own data holds
    // 15.
    ASSERT_EQ(LoadBytes(flic, Flic(0xAF12, 1, c.width, c.height, 0,
                                   {Frame({Fill(c.width, c.height, 15), Chunk(c.type, c.data)})})),
              1);
    // The rows are compared whatever the result, so this must stay an EXPECT for a failing case to
    // reach them.
    EXPECT_EQ(flic.PlayFrame(1), c.result);
    EXPECT_EQ(Rows(flic.GetImage()), c.rows);
  }
}

// The palette after one colour chunk of frame 0, as (index, r, g, b) checks.
TEST(FlicChunks, ColourPackets) {
  {
    // Count 0 means 256 colours.
    Bytes data = {1, 0, 0, 0};
    // Each component follows a different formula, so swapped channels or shifted entries show up:
    // entry 200 is 200, 55, 100.
    for (int i = 0; i < 256; ++i)
      data.insert(data.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    FLICFILE flic;
    ASSERT_EQ(LoadBytes(flic, Flic(0xAF12, 1, 1, 1, 0, {Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, data)})})), 1);
    // Loading does not raise the flag. Playing a frame with a colour chunk does, and it stays up
    // until PalProcessed is called.
    EXPECT_EQ(flic.IsPalChanged(), 0);
    ASSERT_EQ(flic.PlayFrame(1), 1);
    EXPECT_EQ(flic.IsPalChanged(), 1);
    flic.PalProcessed();
    EXPECT_EQ(flic.IsPalChanged(), 0);
    const uint8_t* e = flic.GetPalette()->GetEntry();
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(e[3 * i], i);
      ASSERT_EQ(e[3 * i + 1], 255 - i);
      ASSERT_EQ(e[3 * i + 2], i / 2);
    }
  }
  struct Case {
    const char* what;
    int type;
    Bytes data;
    // Colours past entry 255 are dropped and still give 1, whereas data that ends early gives 0.
    int result;
    std::vector<std::vector<int>> entries; // index, red, green, blue
  } cases[] = {
      {"6-bit components are scaled by 4",
       FLIC_CHUNK_COLOR_6BIT,
       {1, 0, 5, 1, 63, 1, 32},
       1,
       {{5, 252, 4, 128}, {4, 0, 0, 0}, {6, 0, 0, 0}}},
      {"odd count followed directly by the next packet",
       FLIC_CHUNK_COLOR_6BIT,
       {2, 0, 92, 1, 10, 11, 12, 159, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       1,
       {{92, 40, 44, 48}, {93, 0, 0, 0}, {252, 4, 8, 12}, {255, 40, 44, 48}}},
      {"colours past entry 255 are dropped",
       FLIC_CHUNK_COLOR_8BIT,
       {1, 0, 254, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       1,
       {{254, 1, 2, 3}, {255, 4, 5, 6}, {0, 0, 0, 0}}},
      {"data ends inside a packet",
       FLIC_CHUNK_COLOR_8BIT,
       {1, 0, 3, 2, 9, 8, 7, 6},
       0,
       {{3, 9, 8, 7}, {4, 0, 0, 0}}},
  };
  // Skips count on from the entry after the last one written. In the second case, skip 92 and one
  // colour lead to entry 93, and skip 159 then lands on 93 + 159 = 252, so four colours fill 252
  // to 255. In the last case two colours are promised but only 9, 8, 7 is complete: entry 3 is
  // kept and the lone 6 never reaches entry 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FLICFILE flic;
    ASSERT_EQ(LoadBytes(flic, Flic(0xAF12, 1, 1, 1, 0, {Frame({Chunk(c.type, c.data)})})), 1);
    EXPECT_EQ(flic.PlayFrame(1), c.result);
    const uint8_t* e = flic.GetPalette()->GetEntry();
    // Entries expected to be 0 are neighbours that the chunk must not touch, such as 4 and 6
    // around entry 5, or entry 0, where writing past 255 would wrap to.
    for (const auto& v : c.entries) {
      SCOPED_TRACE(v[0]);
      EXPECT_EQ(e[3 * v[0]], v[1]);
      EXPECT_EQ(e[3 * v[0] + 1], v[2]);
      EXPECT_EQ(e[3 * v[0] + 2], v[3]);
    }
  }
}

TEST(FlicChunks, FirstPaletteTakesOnlyFrameZerosColours) {
  FLICFILE flic;
  ASSERT_EQ(LoadBytes(flic, Flic(0xAF11, 2, 1, 1, 0,
                                 {Frame({Chunk(FLIC_CHUNK_COLOR_6BIT, {1, 0, 1, 1, 1, 2, 3})}),
                                  Frame({Chunk(FLIC_CHUNK_COLOR_6BIT, {1, 0, 2, 1, 4, 5, 6})})})),
            1);
  // Reads the colours without playing a frame, so the position is still 0 afterwards. Frame 0 sets
  // entry 1 to 1, 2, 3, scaled by 4 to 4, 8, 12, found at bytes 3 to 5. Frame 1 would put 16 in
  // byte 6, the red of entry 2, which therefore has to remain 0.
  flic.GetFirstPalette();
  const uint8_t* e = flic.GetPalette()->GetEntry();
  EXPECT_EQ(e[3], 4);
  EXPECT_EQ(e[5], 12);
  EXPECT_EQ(e[6], 0);
  EXPECT_EQ(flic.GetFrame(), 0);
}

} // namespace
