// scenegen scene as a user runs it: a model and a photo of other programs
// become a folder the renderer flies at once, its capture lit and textured,
// its palette with a darker version of the texture's colours; and its
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "platform/globals.h"
#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

using testsupport::RunProgram;

namespace {

double Brightness(const uint8_t* rgb) {
  return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
}

} // namespace

TEST(ScenegenScene, AModelAndAPhotoBecomeASceneThatFliesLitAndTextured) {
  CORV_REQUIRE_FIXTURES();
  const std::string f = testsupport::FixturesDir() + "/real";
  const std::string dir = testsupport::FreshDir("scene-photo");
  auto made =
      RunProgram(CORV_SCENEGEN_EXE, {"scene", f + "/models/ply/cube_uv.ply", f + "/truecolor/jpeg/hopper.jpg",
                                     "--background", f + "/truecolor/jpeg/testorig.jpg", "-o", dir});
  ASSERT_EQ(made.status, 0) << made.error;
  EXPECT_NE(made.output.find("cd " + dir + " && "), std::string::npos) << made.output;
  EXPECT_NE(made.output.find(" scene.cfg\n"), std::string::npos) << made.output;
  for (const char* file : {"scene.cfg", "model.3ds", "texture.bmp", "background.bmp", "shade.tab", "haze.tab",
                           "blend.tab", "scene.pal"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + file)) << file;

  auto run = RunProgram(testsupport::CorvandelPath(),
                        {"--headless", "--frames", "20", "--capture", "flight.png", "scene.cfg"}, dir);
  ASSERT_EQ(run.status, 0) << run.output << run.error;
  const PNGPICTURE capture = ReadPng(dir + "/flight.png");
  ASSERT_TRUE(capture.ok);
  ASSERT_EQ(capture.width, 640);
  // The cube stands in the middle: the photo on it keeps many colours
  // (dithered, not posterised), and its faces are lit differently.
  std::set<int> colours;
  double darkest = 1e9, brightest = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 200; x < 440; ++x) {
      const auto& rgb = capture.palette.at(capture.At(x, y));
      colours.insert(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
  for (int x = 200; x < 440; x += 40) {
    const auto& rgb = capture.palette.at(capture.At(x, 240));
    darkest = std::fmin(darkest, Brightness(rgb.data()));
    brightest = std::fmax(brightest, Brightness(rgb.data()));
  }
  EXPECT_GT(colours.size(), 60u) << "the photo came out with few colours";
  EXPECT_GT(brightest - darkest, 20.0);

  // Every colour of the texture has a darker version of itself a third of
  // the way up the shade table: shading darkens a colour instead of turning
  // it into another one. (A palette made from the lit texture alone misses
  // by 9 levels on average here, 1 in 5 colours by more than 12.)
  COLORTABLE shade;
  ASSERT_EQ(shade.Load((dir + "/shade.tab").c_str()), 1);
  IMAGE texture;
  RGBPALETTE palette;
  ASSERT_EQ(grafix.LoadImage((dir + "/texture.bmp").c_str(), &texture, &palette), 1);
  std::set<int> used;
  for (int y = 0; y < texture.GetHeight(); ++y)
    for (int x = 0; x < texture.GetWidth(); ++x)
      used.insert(texture.SetOffset(x, y)[0]);
  const uint8_t* entries = shade.GetPalette()->GetEntry();
  const int level = shade.GetNumLevels() / 3; // about a third of full light
  int darkened = 0, near = 0;
  double distance = 0;
  for (int index : used) {
    const uint8_t* lit = entries + index * 3;
    const uint8_t* dark = entries + shade.GetLevel(level)[index] * 3;
    const double expected = Brightness(lit) * (0.05 + 0.95 * level / (shade.GetNumLevels() - 1));
    darkened += Brightness(dark) <= Brightness(lit) + 1;
    const double f = expected / std::fmax(Brightness(lit), 1.0);
    double d2 = 0;
    for (int c = 0; c < 3; ++c)
      d2 += (dark[c] - lit[c] * f) * (dark[c] - lit[c] * f);
    distance += std::sqrt(d2);
    near += std::sqrt(d2) < 12;
  }
  EXPECT_EQ(darkened, static_cast<int>(used.size()));
  EXPECT_GE(near, static_cast<int>(used.size() * 9 / 10)) << "colours without a darker shade of their own";
  EXPECT_LT(distance / used.size(), 7.0) << "mean distance from the exact darker colour";
}

TEST(ScenegenScene, AModelWithoutMappingGetsTheWholeTextureAndBadRequestsAreRefused) {
  CORV_REQUIRE_FIXTURES();
  const std::string f = testsupport::FixturesDir() + "/real";
  const std::string dir = testsupport::FreshDir("scene-unmapped");
  auto made =
      RunProgram(CORV_SCENEGEN_EXE, {"scene", f + "/models/obj/cornell_box.obj", f + "/bmp/g/pal8.bmp",
                                     "--mode", "320x200", "--haze", "--transparent", "-o", dir});
  ASSERT_EQ(made.status, 0) << made.error;
  const std::string config = testsupport::ReadFile(dir + "/scene.cfg");
  for (const char* line : {"    MODE = 320x200x256\n", "    HAZE = YES\n", "    MAP TEXTURE = YES\n",
                           "    TRANSPARENT = YES\n", "    FILE = NULL\n"})
    EXPECT_NE(config.find(line), std::string::npos) << line << config;
  auto run = RunProgram(testsupport::CorvandelPath(), {"--headless", "--frames", "3", "scene.cfg"}, dir);
  EXPECT_EQ(run.status, 0) << run.output << run.error;

  const std::string nowhere = testsupport::TempPath("never");
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"scene", f + "/models/obj/hostile/malformed.obj", f + "/bmp/g/pal8.bmp", "-o", nowhere}, 1},
      {{"scene", f + "/models/obj/box.obj", f + "/truecolor/png/hostile/badcrc.png", "-o", nowhere}, 1},
      {{"scene", f + "/models/obj/box.obj", f + "/bmp/g/pal8.bmp", "--mode", "300x200", "-o", nowhere}, 2},
      {{"scene", f + "/models/obj/box.obj", f + "/bmp/g/pal8.bmp"}, 2},
      {{"scene", f + "/models/obj/box.obj", "-o", nowhere}, 2},
  };
  for (const auto& c : cases) {
    auto result = RunProgram(CORV_SCENEGEN_EXE, c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1] << " " << result.error;
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(nowhere + "/scene.cfg"));
}

TEST(ScenegenScene, PngAndJpegPicturesLoadAsTextureAndBackgroundDirectly) {
  // A scene whose configuration names a JPEG texture and a 16-bit PNG
  // background: both are reduced to 256 colours and brought to the
  // display palette as the system's own pictures are.
  CORV_REQUIRE_FIXTURES();
  const std::string f = testsupport::FixturesDir() + "/real";
  const std::string dir = testsupport::FreshDir("scene-direct");
  ASSERT_EQ(
      RunProgram(CORV_SCENEGEN_EXE, {"scene", f + "/models/obj/box.obj", f + "/bmp/g/pal8.bmp", "-o", dir})
          .status,
      0);
  std::string config = testsupport::ReadFile(dir + "/scene.cfg");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                     "FILE = texture.bmp", "FILE = " + f + "/truecolor/jpeg/hopper.jpg"},
                                 {"FILE = NULL", "FILE = " + f + "/truecolor/png/basn2c16.png"}}) {
    const size_t at = config.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    config.replace(at, from.size(), to);
  }
  testsupport::WriteFile(dir + "/scene.cfg", config);
  auto run = RunProgram(testsupport::CorvandelPath(),
                        {"--headless", "--frames", "5", "--capture", "direct.png", "scene.cfg"}, dir);
  ASSERT_EQ(run.status, 0) << run.output << run.error;
  EXPECT_NE(run.output.find("Background Image Loaded.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Texture Loaded.\n"), std::string::npos) << run.output;
  const PNGPICTURE capture = ReadPng(dir + "/direct.png");
  ASSERT_TRUE(capture.ok);
  std::set<int> colours;
  for (int y = 180; y < 300; ++y)
    for (int x = 260; x < 380; ++x)
      colours.insert(capture.At(x, y));
  EXPECT_GT(colours.size(), 10u) << "the photo is not on the box";
}
