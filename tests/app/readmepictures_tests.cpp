// The README's pictures (docs/pictures/) are what scripts/readme-pictures.sh
// makes now: each line of pictures.txt run again headless on its gallery
// scene's key script, the video byte for byte (the project's own encoder),
// the stills pixel for pixel with their palette.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

namespace {

// The configuration of a gallery scene.
std::string ConfigOf(const std::string& scene) {
  std::ifstream in(std::string(CORV_SOURCE_DIR) + "/samples/gallery.txt");
  for (std::string line; std::getline(in, line);) {
    // A line of fewer than two words fails the extraction and is passed over; words after the
    // second are ignored, and the first line with the scene's name wins.
    std::istringstream words(line);
    std::string name, config;
    if (words >> name >> config && name == scene)
      return config;
  }
  // Empty means that no line names the scene; the test asserts on it before running anything.
  return "";
}

} // namespace

TEST(ReadmePictures, AreWhatTheScriptMakesNow) {
  const std::string folder = std::string(CORV_SOURCE_DIR) + "/docs/pictures";
  std::ifstream list(folder + "/pictures.txt");
  ASSERT_TRUE(list) << folder;
  int pictures = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    // A line "a.png s --x 1" becomes --keys s.keys --capture TEMP/readme-a.png --capture-square
    // --x 1 CONFIG. If the scene is missing, the name stays empty and the lookup below fails.
    std::string file, scene;
    words >> file >> scene;
    SCOPED_TRACE(file);
    const std::string config = ConfigOf(scene);
    ASSERT_FALSE(config.empty()) << "no gallery scene " << scene;
    const std::string made = testsupport::TempPath("readme-" + file);
    const bool video = file.ends_with(".gif");
    std::vector<std::string> args = {"--keys", scene + ".keys"};
    if (video)
      args.insert(args.end(), {"--capture-video", made});
    else
      args.insert(args.end(), {"--capture", made, "--capture-square"});
    // Options are split at white space, so a value cannot contain a blank.
    for (std::string option; words >> option;)
      args.push_back(option);
    args.push_back(config);
    testsupport::RunResult run =
        testsupport::RunProgram(testsupport::CorvandelPath(), args, CORV_SAMPLES_DIR);
    // A failed run ends the whole test, while a picture that merely differs lets the loop go on to
    // the next.
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string committed = folder + "/" + file;
    const char* hint = " (bash scripts/readme-pictures.sh remakes the pictures)";
    if (video) {
      EXPECT_TRUE(testsupport::ReadFile(made) == testsupport::ReadFile(committed)) << committed << hint;
    } else {
      // Stills are compared decoded, so a different compression of the same pixels still passes.
      const PNGPICTURE now = ReadPng(made), then = ReadPng(committed);
      ASSERT_TRUE(now.ok && then.ok) << committed;
      EXPECT_TRUE(now.width == then.width && now.height == then.height && now.palette == then.palette &&
                  now.pixels == then.pixels)
          << committed << hint;
    }
    ++pictures;
  }
  // Without this count, a list with no picture lines would pass with nothing compared.
  EXPECT_GE(pictures, 2);
}
