// The sample gallery: every scene of samples/gallery.txt, run headless on its
// key script in the build's samples folder, shows exactly its reviewed golden
// captures (tests/data/gallery/NAME-FRAME.png, remade for review by
// scripts/gallery-goldens.sh), and ends by its script's own Escape.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

namespace {

// Runs the sample scenes listed in gallery.txt and compares chosen frames with stored golden
// pictures. ReadGallery turns each line of the list into a scene, Frames splits its frame list,
// and Compare describes the first mismatch in words. The frame list is used twice, once as text
// for the program's capture option and once as numbers to find the files, so both sides name the
// same frames.
struct GALLERYSCENE {
  std::string name, config, frames, description;
};

// Empty lines and lines starting with # are skipped. A list that cannot be opened gives no scenes,
// which the test's minimum of four catches.
std::vector<GALLERYSCENE> ReadGallery(const std::string& path) {
  std::vector<GALLERYSCENE> scenes;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    GALLERYSCENE s;
    words >> s.name >> s.config >> s.frames;
    // The description is the rest of the line, so it may contain blanks; ws first drops those in
    // front of it.
    std::getline(words >> std::ws, s.description);
    scenes.push_back(s);
  }
  return scenes;
}

// "1,40,90" gives 1, 40 and 90. An entry that does not start with a number makes stoi throw, which
// fails the test.
std::vector<int> Frames(const std::string& list) {
  std::vector<int> frames;
  std::istringstream in(list);
  for (std::string f; std::getline(in, f, ',');)
    frames.push_back(std::stoi(f));
  return frames;
}

// Where two pictures first differ, and in how many pixels; "" when equal.
std::string Compare(const PNGPICTURE& got, const PNGPICTURE& golden) {
  if (!got.ok || !golden.ok)
    return got.ok ? "the golden picture cannot be read" : "the capture cannot be read";
  // The sizes must agree before the pixel loop, which uses one index for both pictures.
  if (got.width != golden.width || got.height != golden.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " instead of " +
           std::to_string(golden.width) + "x" + std::to_string(golden.height);
  // Pixels are palette indices, so equal pixels mean equal colours only under the same palette.
  if (got.palette != golden.palette)
    return "another palette";
  int differing = 0, first = -1;
  for (size_t i = 0; i < got.pixels.size(); ++i)
    if (got.pixels[i] != golden.pixels[i]) {
      if (first < 0)
        first = static_cast<int>(i);
      ++differing;
    }
  if (differing == 0)
    return "";
  // Turns the index into column and row: with a width of 320, index 6450 is (50, 20).
  return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % got.width) +
         ", " + std::to_string(first / got.width) + ")";
}

} // namespace

TEST(Gallery, EverySceneShowsItsGoldenCaptures) {
  const std::vector<GALLERYSCENE> scenes = ReadGallery(std::string(CORV_SOURCE_DIR) + "/samples/gallery.txt");
  ASSERT_GE(scenes.size(), 4u);
  for (const GALLERYSCENE& s : scenes) {
    SCOPED_TRACE(s.name);
    EXPECT_FALSE(s.description.empty());
    const std::vector<int> frames = Frames(s.frames);
    ASSERT_FALSE(frames.empty());
    const std::string pattern = testsupport::TempPath("gallery-" + s.name + "-%d.png");
    // No --frames: the key script itself must end the run.
    testsupport::RunResult run = testsupport::RunProgram(
        testsupport::CorvandelPath(),
        {"--keys", s.name + ".keys", "--capture", pattern, "--capture-frames", s.frames, s.config},
        CORV_SAMPLES_DIR);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.output.find("Frame rate was"), std::string::npos) << run.output;
    for (int frame : frames) {
      char captured[600];
      // Fills in the frame number to get the name of the file the program wrote from the same
      // pattern.
      std::snprintf(captured, sizeof captured, pattern.c_str(), frame);
      const std::string golden =
          std::string(CORV_TEST_DATA_DIR) + "/gallery/" + s.name + "-" + std::to_string(frame) + ".png";
      EXPECT_EQ(Compare(ReadPng(captured), ReadPng(golden)), "")
          << "frame " << frame << ": " << captured << " against " << golden
          << " (scripts/gallery-goldens.sh remakes the goldens for review)";
    }
  }
}
