// FLICFILE against animations written by other programs: every frame must
// decode to the independent reference (pixels and palette), and hostile files
// must fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "tests/support/sha256.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// The (pixels, palette) digests after each frame, from a reference sidecar.
std::vector<std::pair<std::string, std::string>> ReadFrameDigests(const std::string& json) {
  // Scans the text for one array instead of parsing the whole sidecar. The quoted strings inside
  // it are gathered in order and then paired, so [["p0","c0"],["p1","c1"]] becomes (p0, c0), (p1,
  // c1). A sidecar without the key gives an empty list, which the caller asserts against.
  std::vector<std::pair<std::string, std::string>> digests;
  size_t at = json.find("\"reference_frame_hashes_index_palette\"");
  if (at == std::string::npos)
    return digests;
  std::vector<std::string> hex;
  int depth = 0;
  // Depth goes to 1 at the outer bracket and to 2 inside each inner pair. Only the bracket that
  // brings it back to 0 ends the scan, so later arrays in the sidecar are not picked up.
  for (size_t i = json.find('[', at); i < json.size(); ++i) {
    char c = json[i];
    if (c == '[')
      ++depth;
    if (c == ']' && --depth == 0)
      break;
    if (c == '"') {
      size_t close = json.find('"', i + 1);
      hex.push_back(json.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  // The i + 1 bound drops an unpaired last string instead of reading past the end.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    digests.emplace_back(hex[i], hex[i + 1]);
  return digests;
}

// Hashes palette indices, not colours, so two images that look alike through different palettes
// still give different digests.
std::string PixelDigest(IMAGE* image) {
  return testsupport::Sha256Hex(image->GetBuffer(), static_cast<size_t>(image->GetImageSize()));
}

std::string PaletteDigest(RGBPALETTE* palette) {
  return testsupport::Sha256Hex(palette->GetEntry(), PALETTE_BYTES);
}

bool IsAnimation(const fs::path& path) {
  std::string ext = path.extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".fli" || ext == ".flc";
}

// Every FLI or FLC file under the fixtures, in a stable order.
std::vector<fs::path> FixtureAnimations(bool hostile) {
  std::vector<fs::path> found;
  // This form of the iterator throws when the folder is missing, so the tests run
  // CORV_REQUIRE_FIXTURES before calling here.
  for (const auto& entry : fs::recursive_directory_iterator(testsupport::FixturesDir())) {
    if (!entry.is_regular_file() || !IsAnimation(entry.path()))
      continue;
    bool inHostile = entry.path().string().find("/hostile/") != std::string::npos;
    if (inHostile == hostile)
      found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(FlicFixtures, Sha256MatchesThePublishedVectors) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(testsupport::Sha256Hex(abc, 3),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::string longer(1000, 'x');
  EXPECT_EQ(testsupport::Sha256Hex(nullptr, 0),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 56 bytes is the shortest message whose padding needs a second block: 56 + 1 marker byte + 8
  // length bytes = 65, over the 64-byte block. Just the length of the hex text is checked here,
  // not its value.
  EXPECT_EQ(testsupport::Sha256Hex(reinterpret_cast<const uint8_t*>(longer.data()), 56).size(), 64u);
}

TEST(FlicFixtures, EveryFrameOfEveryAnimationMatchesTheReference) {
  CORV_REQUIRE_FIXTURES();
  std::vector<fs::path> files = FixtureAnimations(false);
  // Without a minimum count an empty folder would let the loop below pass without comparing a
  // frame.
  ASSERT_GE(files.size(), 4u) << "expected the real FLI and FLC samples";
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    auto digests = ReadFrameDigests(testsupport::ReadFile(path.string() + ".ref.json"));
    ASSERT_FALSE(digests.empty()) << "no reference frames";
    FLICFILE flic;
    ASSERT_EQ(flic.Load(path.string().c_str()), 1);
    ASSERT_EQ(flic.GetNumFrames(), static_cast<int>(digests.size()));
    ASSERT_NE(flic.GetImage(), nullptr);
    // Frames may hold only changes to the one before, so they are played in order on a single
    // FLICFILE. A wrong frame would spoil those after it, which is why the checks are ASSERTs that
    // stop at the first mismatch.
    for (int i = 0; i < flic.GetNumFrames(); ++i) {
      ASSERT_EQ(flic.PlayFrame(1), 1) << "frame " << i;
      ASSERT_EQ(PixelDigest(flic.GetImage()), digests[i].first) << "pixels of frame " << i;
      ASSERT_EQ(PaletteDigest(flic.GetPalette()), digests[i].second) << "palette of frame " << i;
    }
  }
}

TEST(FlicFixtures, FrameZeroEqualsTheReferenceImageByteForByte) {
  CORV_REQUIRE_FIXTURES();
  for (const fs::path& path : FixtureAnimations(false)) {
    SCOPED_TRACE(path.string());
    std::string ref = testsupport::ReadFile(path.string() + ".ref.bin");
    FLICFILE flic;
    ASSERT_EQ(flic.Load(path.string().c_str()), 1);
    ASSERT_EQ(flic.PlayFrame(1), 1);
    IMAGE* image = flic.GetImage();
    // The reference holds the palette first and the pixels after it. The size must match before
    // the two memcmp calls, which would otherwise read beyond a shorter reference.
    ASSERT_EQ(ref.size(), static_cast<size_t>(PALETTE_BYTES + image->GetImageSize()));
    EXPECT_EQ(0, std::memcmp(ref.data(), flic.GetPalette()->GetEntry(), PALETTE_BYTES));
    EXPECT_EQ(0, std::memcmp(ref.data() + PALETTE_BYTES, image->GetBuffer(), image->GetImageSize()));
  }
}

TEST(FlicFixtures, WhatTheRealFilesTeach) {
  CORV_REQUIRE_FIXTURES();
  std::string dir = testsupport::FixturesDir() + "/real/flic/";
  // More frames in the file than the header counts: only the header's are read.
  FLICFILE a;
  ASSERT_EQ(a.Load((dir + "a.fli").c_str()), 1);
  EXPECT_EQ(a.GetNumFrames(), 384);
  EXPECT_EQ(a.IsFLCFile(), 0);
  EXPECT_EQ(a.GetDefaultSpeed(), 5);
  // A prefix chunk before frame 0 is skipped.
  FLICFILE flc;
  ASSERT_EQ(flc.Load((dir + "2422.flc").c_str()), 1);
  EXPECT_EQ(flc.GetNumFrames(), 27);
  EXPECT_EQ(flc.IsFLCFile(), 1);
  EXPECT_EQ(flc.GetDefaultSpeed(), 171);
  EXPECT_EQ(flc.GetMissingBytes(), 0);
  // One byte short of the last frame's size: read, and the shortfall noted.
  FLICFILE hopper;
  ASSERT_EQ(hopper.Load((dir + "hopper.fli").c_str()), 1);
  // The name ends in .fli, yet the file counts as FLC: the type word in the header decides, not
  // the extension.
  EXPECT_EQ(hopper.IsFLCFile(), 1);
  EXPECT_EQ(hopper.GetImageWidth(), 128);
  EXPECT_EQ(hopper.GetImageHeight(), 128);
  EXPECT_EQ(hopper.GetMissingBytes(), 1);
}

TEST(FlicFixtures, HostileFilesFailCleanly) {
  CORV_REQUIRE_FIXTURES();
  std::vector<fs::path> files = FixtureAnimations(true);
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    FLICFILE flic;
    // Each hostile file must be refused by Load with no image left behind. The loop after it is
    // capped at 4 frames and ignores PlayFrame's result, since only getting through the calls
    // matters.
    EXPECT_EQ(flic.Load(path.string().c_str()), 0);
    EXPECT_EQ(flic.GetImage(), nullptr);
    // Whatever was read before the failure plays without harm.
    for (int i = 0; i < flic.GetNumFrames() && i < 4; ++i)
      flic.PlayFrame(1);
  }
}

} // namespace
