// The scene file's checker on broken files: the exact warnings of
// `corvandel --check` and of a run, which prints the same warnings on
// standard error while its standard output stays the reader's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/app/scenefiles.h"
#include "tests/support/testsupport.h"

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

} // namespace

TEST(ConfigCheck, BrokenScenesGetOneWarningALineNamingFileAndLine) {
  const std::string clean = scenefiles::ConfigText(scenefiles::SCENE());
  const struct {
    const char* name;
    std::string text;
    std::string warnings;
    const char* printed; // what the run's standard output holds
  } cases[] = {
      {"clean", clean, "", "Config File Loaded.\n"},
      {"misspelt", Replaced(clean, "VIEW DISTANCE", "VEIW DISTANCE"),
       "misspelt.cfg:5: expected \"    VIEW DISTANCE = <number>\", found \"VEIW DISTANCE = 250.0\"\n"
       "misspelt.cfg:5: so VIEW DISTANCE is not read (left empty or zero), nor are the 31 values after it\n",
       "  View Distance = 0.000000\n"},
      {"comment", "# my scene\n" + clean,
       "comment.cfg:1: expected \"SCREEN\", found \"# my scene\"\n"
       "comment.cfg:1: so MODE is not read (left empty or zero), nor are the 33 values after it\n",
       "Unknown Video Mode!\n"},
      {"commas", Replaced(clean, "POSITION = 0.0 0.0 300.0", "POSITION = 0.0, 0.0, 300.0"),
       "commas.cfg:17: expected \"    POSITION = <number> <number> <number>\", found \"POSITION = 0.0, 0.0, "
       "300.0\"\n"
       "commas.cfg:17: so OBJECT POSITION is read only in part (the rest left zero), nor are the 23 values "
       "after "
       "it\n",
       "  Scale = 1.000000\n"},
      // A missing line costs its own value only: the next line's pattern
      // takes the next line.
      {"missing-line", Replaced(clean, "    NEAR CLIP Z = 10.0\n", ""),
       "missing-line.cfg:6: expected \"    NEAR CLIP Z = <number>\", found \"DEPTH CUE = NO\"\n"
       "missing-line.cfg:6: so NEAR CLIP Z is not read (left empty or zero)\n",
       "  Depth Cueing = NO\n"},
      {"lowercase", Replaced(clean, "TRANSPARENT = NO", "TRANSPARENT = yes"),
       "lowercase.cfg:34: TRANSPARENT is \"yes\", which counts as NO: write YES or NO (in capitals)\n",
       "  Transparent = yes\n"},
      {"mode", Replaced(clean, "320x200x256", "320x200x16"),
       "mode.cfg:3: unknown MODE \"320x200x16\": the modes are 320x200x256, 640x400x256, 640x480x256, "
       "800x600x256, 1024x768x256\n",
       "Unknown Video Mode!\n"},
      {"type", Replaced(clean, "TYPE = STATIC", "TYPE = GIF"),
       "type.cfg:28: unknown TYPE \"GIF\": the types are STATIC, FLIC, ANIM\n", "  Type GIF\n"},
      {"missing-file", Replaced(clean, "checker.bmp", "nowhere.bmp"),
       "missing-file.cfg:27: MATERIAL FILE \"nowhere.bmp\" does not exist (names are taken from the current "
       "folder)\n",
       "Can not load this Texture! : nowhere.bmp\n"},
      // The haze file is opened only with HAZE = YES.
      {"haze-off", Replaced(clean, "haze.tab", "nowhere.tab"), "", "Haze is disabled.\n"},
      {"haze-on", Replaced(Replaced(clean, "haze.tab", "nowhere.tab"), "HAZE = NO", "HAZE = YES"),
       "haze-on.cfg:10: HAZE FILE \"nowhere.tab\" does not exist (names are taken from the current folder)\n",
       "Error loading Hazing Table!\n"},
      {"trailing", clean + "EXTRA = 1\n",
       "trailing.cfg:62: text after the last section is not read: \"EXTRA = 1\"\n", "Config File Loaded.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".cfg";
    testsupport::WriteFile(scenefiles::Dir() + "/" + file, c.text);
    auto check = testsupport::RunProgram(testsupport::CorvandelPath(), {"--check", file}, scenefiles::Dir());
    EXPECT_EQ(check.status, c.warnings.empty() ? 0 : 1);
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(check.error, c.warnings);
    // A run prints the same warnings; its standard output is the reader's.
    auto run =
        testsupport::RunProgram(testsupport::CorvandelPath(), {"--frames", "0", file}, scenefiles::Dir());
    EXPECT_EQ(run.error, c.warnings);
    EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(".cfg:"), std::string::npos) << run.output;
  }
  auto absent =
      testsupport::RunProgram(testsupport::CorvandelPath(), {"--check", "absent.cfg"}, scenefiles::Dir());
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.error, "absent.cfg: the scene file does not exist\n");
  // A folder given as the scene file is named as such, and read as no file.
  const std::string folder = testsupport::FreshDir("scene-folder.cfg");
  auto run = testsupport::RunProgram(testsupport::CorvandelPath(), {"--frames", "0", folder});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error, folder + ": the scene file is a directory\n");
  EXPECT_NE(run.output.find("Can not open this file!\nError reading config file!\n"), std::string::npos)
      << run.output;
}

// --help shows the layout from the running program's own table.
TEST(ConfigCheck, HelpListsTheLinesOfTheSceneFile) {
  auto help = testsupport::RunProgram(testsupport::CorvandelPath(), {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* line :
       {"docs/scene-file.md", "  SCREEN\n    BEGIN\n      MODE = <mode>\n", "      FOLLOW CAMERA = YES|NO\n",
        "  COLOR BLENDING\n    BEGIN\n      FILE = <file>\n    END\n", "<type>: STATIC, FLIC, ANIM",
        "--check CONFIG", "tilt the view down or up"})
    EXPECT_NE(help.output.find(line), std::string::npos) << line;
}
