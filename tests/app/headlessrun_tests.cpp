// Whole runs of the program without a window, on the small scene of
// scenefiles.h: what the world construction prints and how a run ends on
// each failure, the frame loop with frame-exact key scripts read back from
// captures, an animated texture, and the benchmark.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/scenefiles.h"
#include "tests/host/pngread.h"
#include "tests/support/goldenimage.h"
#include "tests/support/testsupport.h"

using scenefiles::SCENE;

namespace {

struct RUN {
  testsupport::RunResult result;
  std::map<int, PNGPICTURE> captures; // by frame number
  // What the run printed from the world construction on.
  std::string World() const {
    const size_t at = result.output.find("\n**** Creating World ****");
    return at == std::string::npos ? "(no world construction in: " + result.output + ")"
                                   : result.output.substr(at);
  }
};

struct OPTIONS {
  std::string keys;              // key script, empty for none
  int frames = -1;               // Escape after this many frames (-1: not asked)
  std::vector<int> capture;      // frames to capture
  std::vector<std::string> more; // program arguments after the configuration
  std::vector<std::string> host; // host options before the others
};

// Runs the program headless in the scene folder on the scene, written as NAME.cfg.
RUN RunScene(const SCENE& scene, const std::string& name, const OPTIONS& o) {
  const std::string config = scenefiles::WriteConfig(scene, name);
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), o.host.begin(), o.host.end());
  if (!o.keys.empty())
    args.insert(args.end(),
                {"--keys", testsupport::WriteFile(scenefiles::Dir() + "/" + name + ".keys", o.keys)});
  if (o.frames >= 0)
    args.insert(args.end(), {"--frames", std::to_string(o.frames)});
  const std::string pattern = scenefiles::Dir() + "/" + name + "-%d.png";
  if (!o.capture.empty()) {
    std::string list;
    for (int f : o.capture)
      list += (list.empty() ? "" : ",") + std::to_string(f);
    args.insert(args.end(), {"--capture", pattern, "--capture-frames", list});
  }
  args.push_back(config);
  args.insert(args.end(), o.more.begin(), o.more.end());
  auto captureFile = [&](int frame) {
    char file[512];
    std::snprintf(file, sizeof file, pattern.c_str(), frame);
    return std::string(file);
  };
  // No capture of an earlier run of the same name may pass for this one's.
  for (int f : o.capture)
    std::remove(captureFile(f).c_str());
  RUN run;
  run.result = testsupport::RunProgram(testsupport::CorvandelPath(), args, scenefiles::Dir());
  for (int f : o.capture) {
    run.captures[f] = ReadPng(captureFile(f));
    EXPECT_TRUE(run.captures[f].ok) << name << ": no capture of frame " << f << "\n" << run.result.error;
  }
  return run;
}

// Pixels that differ between two captures (all of them when either is missing).
int Differences(const PNGPICTURE& a, const PNGPICTURE& b) {
  if (!a.ok || !b.ok || a.width != b.width || a.height != b.height)
    return 1 << 30;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    n += a.pixels[i] != b.pixels[i];
  return n;
}

// A key script holding the keys down after frame FROM and letting them go
// after frame TO, so that frames FROM + 1 to TO see them.
std::string Hold(const std::vector<std::string>& keys, int from, int to) {
  std::string script;
  for (const std::string& k : keys)
    script += "frame " + std::to_string(from) + " down " + k + "\n";
  for (const std::string& k : keys)
    script += "frame " + std::to_string(to) + " up " + k + "\n";
  return script;
}

// The golden picture's file in the source tree.
std::string GoldenPath(const std::string& name) {
  return std::string(CORV_TEST_DATA_DIR) + "/app/" + name;
}

const char* const kCreated = "\n**** Creating World ****\n\nBlend File Loaded.\n";
const char* const kBuilt = "3D Object(s) Loaded.\n\n**** World Is Created ****\n";

} // namespace

TEST(HeadlessRun, FailuresOfTheWorldConstructionEndTheRun) {
  const struct {
    const char* what;
    SCENE scene;
    std::string printed; // from the world construction on
    std::string warning; // on standard error: the checker's, or why the file did not load
  } cases[] = {
      {"missing model",
       [] {
         SCENE s;
         s.object = "none.geo";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\nTexture Loaded.\n"
                               "Can not load 3D object! : none.geo\nError creating 3D environment!\n",
       "fail.cfg:16: OBJECT FILE \"none.geo\" does not exist (names are taken from the current folder)\n"},
      {"missing texture",
       [] {
         SCENE s;
         s.texture = "none.bmp";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\n"
                               "Can not load this Texture! : none.bmp\nError creating 3D environment!\n",
       "fail.cfg:27: MATERIAL FILE \"none.bmp\" does not exist (names are taken from the current folder)\n"},
      {"texture of the animation type",
       [] {
         SCENE s;
         s.type = "ANIM";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\n"
                               "Can not load this Texture! : checker.bmp\nError creating 3D environment!\n",
       "checker.bmp: no texture of TYPE = ANIM loads (STATIC and FLIC do)\n"},
      {"a picture as an animation",
       [] {
         SCENE s;
         s.type = "FLIC";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\n"
                               "Can not load this Texture! : checker.bmp\nError creating 3D environment!\n",
       "checker.bmp: is damaged or not a FLI or FLC animation (MATERIAL FILE, TYPE = FLIC)\n"},
      {"shade table that is no table",
       [] {
         SCENE s;
         s.shade = "broken.tab";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nCan not load shade table! : broken.tab\n"
                               "Error creating 3D environment!\n",
       "broken.tab: is damaged or not a colour table (LIGHT FILE)\n"},
      {"missing background",
       [] {
         SCENE s;
         s.background = "none.bmp";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\n"
                               "Can not load Background Image! : none.bmp\nError creating 3D environment!\n",
       "fail.cfg:54: BACKGROUND FILE \"none.bmp\" does not exist (names are taken from the current "
       "folder)\n"},
      // The blend and haze tables end the program with their own line only.
      {"blend table that is no table",
       [] {
         SCENE s;
         s.blend = "broken.tab";
         return s;
       }(),
       "\n**** Creating World ****\n\nError loading Blending Table!\n",
       "broken.tab: is damaged or not a colour table (COLOR BLENDING FILE)\n"},
      {"missing haze table",
       [] {
         SCENE s;
         s.haze = "YES";
         s.hazeFile = "none.tab";
         return s;
       }(),
       std::string(kCreated) + "Error loading Hazing Table!\n",
       "fail.cfg:10: HAZE FILE \"none.tab\" does not exist (names are taken from the current folder)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OPTIONS o;
    o.frames = 5;
    RUN run = RunScene(c.scene, "fail", o);
    EXPECT_EQ(run.result.status, 1) << run.result.error;
    EXPECT_EQ(run.World(), c.printed);
    EXPECT_EQ(run.result.error, c.warning);
  }
}

TEST(HeadlessRun, EscapeBeforeTheFirstFrameCountsNoFrames) {
  const struct {
    const char* what;
    SCENE scene;
    std::string printed;
  } cases[] = {
      // With haze off the haze file is not opened.
      {"still texture, no haze, no background",
       [] {
         SCENE s;
         s.hazeFile = "none.tab";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\nTexture Loaded.\n" + kBuilt},
      {"haze, background and an animation",
       [] {
         SCENE s;
         s.haze = "YES";
         s.background = "sky.bmp";
         s.texture = "frames.flc";
         s.type = "FLIC";
         return s;
       }(),
       std::string(kCreated) +
           "Haze File Loaded.\nShade File Loaded.\nBackground Image Loaded.\nTexture Loaded.\n" + kBuilt},
      // A model of no points: a world with nothing to draw.
      {"model without points",
       [] {
         SCENE s;
         s.object = "empty.geo";
         return s;
       }(),
       std::string(kCreated) + "Haze is disabled.\nShade File Loaded.\nTexture Loaded.\n" + kBuilt},
  };
  testsupport::WriteFile(scenefiles::Dir() + "/empty.geo", "3DG1\n0\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Escape is down from the moment the program takes the keyboard.
    OPTIONS o;
    o.keys = "frame 0 down Escape\n";
    RUN run = RunScene(c.scene, "escape", o);
    EXPECT_EQ(run.result.status, 0) << run.result.error;
    EXPECT_EQ(run.World(), c.printed + "Frame rate was 0.00 fps.\n");
  }
}

namespace {

// The cube turning by (20, 30, 0) degrees a frame: every frame differs, but
// two runs agree frame for frame unless a key changed something.
SCENE TurningCube() {
  SCENE s;
  s.rotate = "20.0 30.0 0.0";
  return s;
}

} // namespace

// Frame 3 of the turning cube, textured and lit by Gouraud shading, kept as
// a reviewed picture; CORV_UPDATE_GOLDEN=1 rewrites it.
TEST(HeadlessRun, TexturedLitCubeMatchesItsGoldenPicture) {
  OPTIONS o;
  o.frames = 3;
  o.capture = {3};
  RUN run = RunScene(TurningCube(), "golden", o);
  ASSERT_EQ(run.result.status, 0) << run.result.error;
  const PNGPICTURE& actual = run.captures[3];
  ASSERT_TRUE(actual.ok);
  const std::string goldenPath = GoldenPath("textured-cube.png");
  char file[512];
  std::snprintf(file, sizeof file, (scenefiles::Dir() + "/golden-%d.png").c_str(), 3);
  if (golden::Updating()) {
    testsupport::WriteFile(goldenPath, testsupport::ReadFile(file));
    GTEST_SKIP() << "rewrote " << goldenPath;
  }
  PNGPICTURE expected = ReadPng(goldenPath);
  ASSERT_TRUE(expected.ok) << goldenPath << " is missing; CORV_UPDATE_GOLDEN=1 writes it";
  EXPECT_EQ(actual.palette, expected.palette);
  EXPECT_TRUE(golden::SameAsGolden("textured-cube", expected.width, expected.height, actual.pixels,
                                   expected.pixels, testsupport::ReadFile(file), "png"));
  // Lit and textured: the cube shows many shades, the background its colour.
  std::map<int, int> shades;
  for (uint8_t p : actual.pixels)
    ++shades[p];
  EXPECT_GT(shades.size(), 20u);
}

// The golden frame on one thread and on several: the same picture.
TEST(HeadlessRun, EveryThreadCountDrawsTheGoldenPicture) {
  PNGPICTURE expected = ReadPng(GoldenPath("textured-cube.png"));
  ASSERT_TRUE(expected.ok);
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    OPTIONS o;
    o.frames = 3;
    o.capture = {3};
    o.host = {"--threads", threads};
    RUN run = RunScene(TurningCube(), std::string("threads") + threads, o);
    ASSERT_EQ(run.result.status, 0) << run.result.error;
    EXPECT_EQ(Differences(run.captures[3], expected), 0);
  }
}

// Each script is run once; the captures of frame 4 are then compared.
TEST(HeadlessRun, CameraKeysChangeTheViewFromTheNextFrame) {
  const struct {
    const char* name;
    std::string keys;
  } scripts[] = {
      {"none", ""},
      {"left", Hold({"Left"}, 1, 2)},
      {"right", Hold({"Right"}, 1, 2)},
      {"up", Hold({"Up"}, 1, 2)},
      {"down", Hold({"Down"}, 1, 2)},
      {"forward", Hold({"A"}, 1, 2)},
      {"backward", Hold({"Z"}, 1, 2)},
      {"flat", Hold({"F"}, 1, 2)},
      {"gouraud", Hold({"G"}, 1, 2)},
      {"unshaded", Hold({"N"}, 1, 2)},
      {"solid", Hold({"S"}, 1, 2)},
      {"textured", Hold({"T"}, 1, 2)},
      {"wireframe", Hold({"W"}, 1, 2)},
      {"flat and gouraud", Hold({"F", "G"}, 1, 2)},
      {"solid and wireframe", Hold({"S", "W"}, 1, 2)},
      {"left twice", Hold({"Left"}, 1, 3)},
      {"left with shift", Hold({"42", "Left"}, 1, 2)},
      {"up twice", Hold({"Up"}, 1, 3)},
      {"up with right shift", Hold({"54", "Up"}, 1, 2)},
      {"left then right", Hold({"Left"}, 1, 2) + Hold({"Right"}, 2, 3)},
      {"forward and backward", Hold({"A", "Z"}, 1, 3)},
      // The material is opaque: its transparency level shows nowhere.
      {"more transparent", Hold({"Minus"}, 1, 3)},
  };
  std::map<std::string, PNGPICTURE> frame4;
  PNGPICTURE firstFrame; // of the run without keys
  for (const auto& s : scripts) {
    OPTIONS o;
    o.keys = s.keys;
    o.frames = 4;
    o.capture = {1, 4};
    RUN run = RunScene(TurningCube(), "keys", o);
    ASSERT_EQ(run.result.status, 0) << s.name << "\n" << run.result.error;
    frame4[s.name] = run.captures[4];
    // The keys go down after frame 1, so it shows what a run without keys shows.
    if (std::string(s.name) == "none")
      firstFrame = run.captures[1];
    else
      EXPECT_EQ(Differences(run.captures[1], firstFrame), 0) << s.name;
  }
  const struct {
    const char* a;
    const char* b;
    bool same;
  } pairs[] = {
      // clang-format off
      {"left", "none", false},          {"right", "none", false},
      {"left", "right", false},         {"up", "none", false},
      {"down", "none", false},          {"up", "down", false},
      {"forward", "none", false},       {"backward", "none", false},
      {"flat", "none", false},          {"unshaded", "none", false},
      {"flat", "unshaded", false},      {"solid", "none", false},
      {"wireframe", "none", false},     {"solid", "wireframe", false},
      // Gouraud shading and textured faces are what the run starts with.
      {"gouraud", "none", true},        {"textured", "none", true},
      // The first key of each group wins.
      {"flat and gouraud", "flat", true}, {"solid and wireframe", "solid", true},
      // Shift doubles the turn.
      {"left with shift", "left twice", true}, {"up with right shift", "up twice", true},
      {"left with shift", "left", false},
      {"left then right", "none", true},
      // Both steps start from the same position and cancel.
      {"forward and backward", "none", true},
      {"more transparent", "none", true},
      // clang-format on
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    if (p.same)
      EXPECT_EQ(Differences(frame4[p.a], frame4[p.b]), 0);
    else
      EXPECT_GT(Differences(frame4[p.a], frame4[p.b]), 0);
  }
}

// The transparency level rises with minus up to 9 and falls with equals to
// 0, one step a frame; the blend table has ten levels, so every step shows.
TEST(HeadlessRun, TransparencyLevelStepsBetweenItsLimits) {
  SCENE scene = TurningCube();
  scene.transparent = "YES";
  const struct {
    const char* name;
    std::string keys;
  } scripts[] = {
      {"none", ""},
      {"minus 8", Hold({"Minus"}, 1, 9)},
      {"minus 9", Hold({"Minus"}, 1, 10)},
      {"minus 12", Hold({"Minus"}, 1, 13)},
      {"minus 3, equals 3", Hold({"Minus"}, 1, 4) + Hold({"Equals"}, 4, 7)},
      {"minus 3, equals 5", Hold({"Minus"}, 1, 4) + Hold({"Equals"}, 4, 9)},
      {"equals", Hold({"Equals"}, 1, 3)},
      {"minus and equals", Hold({"Minus", "Equals"}, 1, 5)},
  };
  std::map<std::string, PNGPICTURE> last;
  for (const auto& s : scripts) {
    OPTIONS o;
    o.keys = s.keys;
    o.frames = 14;
    o.capture = {14};
    RUN run = RunScene(scene, "blend", o);
    ASSERT_EQ(run.result.status, 0) << s.name << "\n" << run.result.error;
    last[s.name] = run.captures[14];
  }
  EXPECT_GT(Differences(last["minus 8"], last["none"]), 0);
  EXPECT_GT(Differences(last["minus 8"], last["minus 9"]), 0);
  EXPECT_EQ(Differences(last["minus 12"], last["minus 9"]), 0);
  EXPECT_EQ(Differences(last["minus 3, equals 3"], last["none"]), 0);
  EXPECT_EQ(Differences(last["minus 3, equals 5"], last["none"]), 0);
  EXPECT_EQ(Differences(last["equals"], last["none"]), 0);
  // Both tested every frame: up one, down one.
  EXPECT_EQ(Differences(last["minus and equals"], last["none"]), 0);
}

// A light whose lowest intensity lies far below the shade table gives spans
// whose shade steps run past the 32-bit range; they wrap as every other step
// does (the checked build stops on an overflow), and the frame is drawn.
TEST(HeadlessRun, ShadeStepsBeyondTheIntegerRangeWrap) {
  SCENE scene = TurningCube();
  scene.minIntensity = "-100000";
  // Textured and solid faces, both lit by Gouraud shading.
  const std::string scripts[] = {"", Hold({"S"}, 0, 2)};
  for (const std::string& keys : scripts) {
    OPTIONS o;
    o.keys = keys;
    o.frames = 3;
    o.capture = {3};
    RUN run = RunScene(scene, "darkest", o);
    EXPECT_EQ(run.result.status, 0) << keys << "\n" << run.result.error;
  }
}

// Moving into the wall 100 units ahead: each step of 20 is tested 1.6 steps
// ahead, so the camera stops at 80, where the next test would cross it.
TEST(HeadlessRun, TheCameraStopsBeforeAWall) {
  const struct {
    const char* name;
    std::string camera;
    std::string keys;
  } runs[] = {
      {"held forward", "0.0 0.0 0.0", Hold({"A"}, 1, 11)},
      {"placed at 80", "0.0 0.0 80.0", ""},
      {"placed at 60", "0.0 0.0 60.0", ""},
  };
  std::map<std::string, PNGPICTURE> last;
  for (const auto& r : runs) {
    SCENE scene;
    scene.object = "wall.geo";
    scene.position = "0.0 0.0 100.0";
    scene.camera = r.camera;
    OPTIONS o;
    o.keys = r.keys;
    o.frames = 12;
    o.capture = {12};
    RUN run = RunScene(scene, "wall", o);
    ASSERT_EQ(run.result.status, 0) << r.name << "\n" << run.result.error;
    last[r.name] = run.captures[12];
  }
  EXPECT_EQ(Differences(last["held forward"], last["placed at 80"]), 0);
  EXPECT_GT(Differences(last["placed at 80"], last["placed at 60"]), 0);
}

// With the light following the camera it shines from the camera's position
// from the first frame on, wherever the configuration put it.
TEST(HeadlessRun, TheLightFollowsTheCameraOnlyWhenAsked) {
  const struct {
    const char* name;
    std::string light;
    std::string follow;
    std::string keys;
  } runs[] = {
      {"following", "500.0 500.0 -500.0", "YES", ""},
      {"at the camera", "0.0 0.0 0.0", "NO", ""},
      {"left behind", "500.0 500.0 -500.0", "NO", ""},
      // Backward twice: the light goes along to z = -40.
      {"following back", "500.0 500.0 -500.0", "YES", Hold({"Z"}, 1, 3)},
      {"back, light placed there", "0.0 0.0 -40.0", "NO", Hold({"Z"}, 1, 3)},
      {"back, light at the start", "0.0 0.0 0.0", "NO", Hold({"Z"}, 1, 3)},
  };
  std::map<std::string, PNGPICTURE> last;
  for (const auto& r : runs) {
    SCENE scene = TurningCube();
    scene.light = r.light;
    scene.follow = r.follow;
    OPTIONS o;
    o.keys = r.keys;
    o.frames = 4;
    o.capture = {4};
    RUN run = RunScene(scene, "light", o);
    ASSERT_EQ(run.result.status, 0) << r.name << "\n" << run.result.error;
    last[r.name] = run.captures[4];
  }
  EXPECT_EQ(Differences(last["following"], last["at the camera"]), 0);
  EXPECT_GT(Differences(last["left behind"], last["at the camera"]), 0);
  EXPECT_EQ(Differences(last["following back"], last["back, light placed there"]), 0);
  EXPECT_GT(Differences(last["back, light at the start"], last["back, light placed there"]), 0);
}

// The animation's five frames are shown one per drawn frame, from frame 0,
// and start again after the last; a still picture stays as it is.
TEST(HeadlessRun, AnAnimatedTextureStepsOneFramePerDrawnFrame) {
  SCENE animated;
  animated.object = "wall.geo";
  animated.texture = "frames.flc";
  animated.type = "FLIC";
  SCENE still = animated;
  still.texture = "checker.bmp";
  still.type = "STATIC";
  OPTIONS o;
  o.frames = 12;
  o.capture = {1, 2, 3, 4, 5, 6, 7, 11, 12};
  RUN run = RunScene(animated, "flic", o);
  ASSERT_EQ(run.result.status, 0) << run.result.error;
  auto& c = run.captures;
  for (int a = 1; a <= 5; ++a)
    for (int b = a + 1; b <= 5; ++b)
      EXPECT_GT(Differences(c[a], c[b]), 0) << a << " " << b;
  EXPECT_EQ(Differences(c[6], c[1]), 0);
  EXPECT_EQ(Differences(c[7], c[2]), 0);
  EXPECT_EQ(Differences(c[11], c[1]), 0);
  EXPECT_EQ(Differences(c[12], c[2]), 0);
  // The middle of the wall in frame 1 is the first frame's red, lit.
  const uint8_t middle = c[1].At(160, 100);
  EXPECT_GE(middle, 1);
  EXPECT_LE(middle, scenefiles::RED);

  RUN stillRun = RunScene(still, "stillwall", o);
  ASSERT_EQ(stillRun.result.status, 0) << stillRun.result.error;
  for (int f : {2, 5, 6, 12})
    EXPECT_EQ(Differences(stillRun.captures[f], stillRun.captures[1]), 0) << f;
}

// The benchmark runs until Escape, waits for it to be let go, runs again
// until the next Escape, and prints the two rates; no frame is shown. It is
// the benchmark only as the second of exactly two arguments.
TEST(HeadlessRun, TheBenchmarkPrintsTwoRates) {
  const std::regex benchmark("\n\\*\\*\\*\\* World Is Created \\*\\*\\*\\*\n"
                             "1\\. Frame rate was ([0-9]+\\.[0-9][0-9]) fps\\.\n"
                             "2\\. Frame rate was ([0-9]+\\.[0-9][0-9]) fps\\.\n$");
  const std::regex frameLoop("\n\\*\\*\\*\\* World Is Created \\*\\*\\*\\*\n"
                             "Frame rate was [0-9]+\\.[0-9][0-9] fps\\.\n$");
  const struct {
    std::vector<std::string> more;
    bool isBenchmark;
  } cases[] = {{{"/b"}, true}, {{"/b", "more"}, false}, {{"/B"}, false}, {{"b"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more[0] + (c.more.size() > 1 ? " " + c.more[1] : ""));
    OPTIONS o;
    // Escape pressed and let go again and again, so that a slow start-up
    // (a checked build) that misses the first presses still gets two.
    for (int ms = 300; ms <= 6000; ms += 300)
      o.keys += "ms " + std::to_string(ms) + " down Escape\nms " + std::to_string(ms + 100) + " up Escape\n";
    o.more = c.more;
    RUN run = RunScene(SCENE(), "bench", o);
    EXPECT_EQ(run.result.status, 0) << run.result.error;
    std::smatch m;
    if (c.isBenchmark) {
      ASSERT_TRUE(std::regex_search(run.result.output, m, benchmark)) << run.World();
      EXPECT_GT(std::stod(m[1]), 0.0);
      EXPECT_GT(std::stod(m[2]), 0.0);
      EXPECT_EQ(run.result.output.find("\nFrame rate was"), std::string::npos);
    } else {
      EXPECT_TRUE(std::regex_search(run.result.output, m, frameLoop)) << run.World();
    }
  }
}

// Without LOAD ALL only the first mesh of the file enters the world.
TEST(HeadlessRun, OnlyTheFirstMeshUnlessAllAreLoaded) {
  const struct {
    const char* name;
    std::string model;
    std::string loadAll;
  } runs[] = {{"three, all", "squares3.asc", "YES"},
              {"three, first", "squares3.asc", "NO"},
              {"one", "squares1.asc", "YES"}};
  std::map<std::string, PNGPICTURE> last;
  for (const auto& r : runs) {
    SCENE scene;
    scene.object = r.model;
    scene.loadAll = r.loadAll;
    OPTIONS o;
    o.frames = 1;
    o.capture = {1};
    RUN run = RunScene(scene, "meshes", o);
    ASSERT_EQ(run.result.status, 0) << r.name << "\n" << run.result.error;
    last[r.name] = run.captures[1];
  }
  EXPECT_EQ(Differences(last["three, first"], last["one"]), 0);
  // The squares are where they should be: the first left of the middle, the
  // second in the middle only when all are loaded.
  const uint8_t background = last["one"].At(0, 0);
  EXPECT_NE(last["one"].At(68, 100), background);
  EXPECT_EQ(last["one"].At(160, 100), background);
  EXPECT_NE(last["three, all"].At(160, 100), background);
  EXPECT_NE(last["three, all"].At(252, 100), background);
}
