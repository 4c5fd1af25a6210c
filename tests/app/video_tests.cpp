// Video captures and key recordings of whole headless runs of a gallery
// scene: the GIF and FLC files hold exactly the frames and palettes that the
// PNG captures of the same run show, read back by the project's own FLIC
// reader, by Pillow and by ffmpeg, and flicplay plays the FLC back frame for
// frame; one frame in N with its timing; a key
// recording replays to the same video; and the runs' errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "host/videocapture.h"
#include "imageio/flicfile.h"
#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"
#include "tests/support/videoreaders.h"

namespace {

// The modes scene: 64 frames of 320x200 through four drawing modes.
constexpr int kFrames = 64;

testsupport::RunResult RunScene(const std::vector<std::string>& hostOptions,
                                const std::string& config = "modes.cfg") {
  std::vector<std::string> args = hostOptions;
  args.push_back(config);
  return testsupport::RunProgram(testsupport::CorvandelPath(), args, CORV_SAMPLES_DIR);
}

// The PNG captures of every frame of the scene's key script, as RGB.
const std::vector<PNGPICTURE>& Captures() {
  static std::vector<PNGPICTURE> captures = [] {
    const std::string pattern = testsupport::TempPath("video-png-%d.png");
    testsupport::RunResult run =
        RunScene({"--keys", "modes.keys", "--capture", pattern, "--capture-frames", "all"});
    EXPECT_EQ(run.status, 0) << run.error;
    std::vector<PNGPICTURE> all;
    for (int f = 1; f <= kFrames; ++f) {
      char name[600];
      std::snprintf(name, sizeof name, pattern.c_str(), f);
      all.push_back(ReadPng(name));
    }
    return all;
  }();
  return captures;
}

std::string Rgb(const PNGPICTURE& p) {
  std::string out;
  for (uint8_t i : p.pixels)
    out.append(reinterpret_cast<const char*>(p.palette[i].data()), 3);
  return out;
}

// Frames 1, 1 + step, ... of the captures, as RGB one after another.
std::string CapturedRgb(int step) {
  std::string out;
  for (int f = 1; f <= kFrames; f += step)
    out += Rgb(Captures()[f - 1]);
  return out;
}

// Which frame first differs, or "" when the decoded frames are the captured ones.
std::string Compare(const std::string& decoded, int step) {
  const std::string expected = CapturedRgb(step);
  const size_t frame = 320 * 200 * 3;
  if (decoded.size() != expected.size())
    return std::to_string(decoded.size() / frame) + " frames instead of " +
           std::to_string(expected.size() / frame);
  for (size_t k = 0; k * frame < expected.size(); ++k)
    if (decoded.compare(k * frame, frame, expected, k * frame, frame) != 0)
      return "frame " + std::to_string(k) + " differs";
  return "";
}

std::string Video(const std::string& name, int step) {
  const std::string path = testsupport::TempPath(name);
  std::vector<std::string> args = {"--keys", "modes.keys", "--capture-video", path};
  if (step != 1)
    args.insert(args.end(), {"--video-step", std::to_string(step)});
  testsupport::RunResult run = RunScene(args);
  EXPECT_EQ(run.status, 0) << run.error;
  return path;
}

} // namespace

TEST(VideoCapture, FlcHoldsEveryShownFrameWithItsPalette) {
  const std::string path = Video("video-all.flc", 1);
  FLICFILE flic;
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  ASSERT_EQ(flic.GetNumFrames(), kFrames);
  EXPECT_EQ(flic.GetDefaultSpeed(), 14); // 1000 / 70 ms
  flic.SetFrame(0);
  for (int k = 0; k < kFrames; ++k) {
    ASSERT_EQ(flic.PlayFrame(1), 1);
    const PNGPICTURE& png = Captures()[k];
    ASSERT_TRUE(png.ok);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 200; ++y)
      pixels.insert(pixels.end(), flic.GetImage()->SetOffset(0, y), flic.GetImage()->SetOffset(0, y) + 320);
    EXPECT_TRUE(pixels == png.pixels) << "frame " << k + 1;
    const uint8_t* rgb = flic.GetPalette()->GetEntry();
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(std::vector<uint8_t>(rgb + 3 * i, rgb + 3 * i + 3),
                std::vector<uint8_t>(png.palette[i].begin(), png.palette[i].end()))
          << "frame " << k + 1 << ", colour " << i;
  }
}

TEST(VideoCapture, FlicplayPlaysTheCaptureBackFrameForFrame) {
  // Played once at its own speed (one refresh a frame) and captured again:
  // the same frames, so the same file.
  const std::string captured = Video("video-flicplay.flc", 1);
  const std::string played = testsupport::TempPath("video-flicplay-again.flc");
  testsupport::RunResult run = testsupport::RunProgram(
      CORV_FLICPLAY_EXE, {"--headless", "--capture-video", played, "--once", captured});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(testsupport::ReadFile(played) == testsupport::ReadFile(captured));
}

TEST(VideoCapture, PillowAndFfmpegPlayBothFormatsFrameExact) {
  const bool ffmpeg = testsupport::HaveFfmpeg();
  for (const char* name : {"video-all.gif", "video-all-2.flc"}) {
    SCOPED_TRACE(name);
    const std::string path = Video(name, 1);
    std::string durations, why;
    const std::string pillow = testsupport::PillowFrames(path, durations, why);
    if (pillow.empty() && !testsupport::HavePillow(why))
      GTEST_SKIP() << why;
    EXPECT_EQ(Compare(pillow, 1), "") << "Pillow " << why;
    if (ffmpeg) {
      EXPECT_EQ(Compare(testsupport::FfmpegFrames(path, why), 1), "") << "ffmpeg " << why;
    }
  }
  if (!ffmpeg)
    GTEST_SKIP() << "ffmpeg is missing (install Debian's ffmpeg)";
}

TEST(VideoCapture, OneFrameInNAtTheDisplaysRate) {
  // Every third frame: 1, 4, ..., 64.
  const std::string gif = Video("video-step.gif", 3);
  std::string durations, why;
  const std::string pillow = testsupport::PillowFrames(gif, durations, why);
  if (pillow.empty())
    GTEST_SKIP() << why;
  EXPECT_EQ(Compare(pillow, 3), "");
  // Three refreshes at 70 Hz are 4.29 hundredths: 4s and 5s, each frame
  // starting at its time rounded.
  EXPECT_EQ(durations.substr(0, 39), "40 50 40 40 40 50 40 40 50 40 40 40 50 ");
  FLICFILE flic;
  ASSERT_EQ(flic.Load(Video("video-step.flc", 3).c_str()), 1);
  EXPECT_EQ(flic.GetNumFrames(), 22);
  EXPECT_EQ(flic.GetDefaultSpeed(), 43);

  // The delays add up to the time shown, whatever the step.
  for (int step : {1, 2, 3, 7}) {
    int total = 0;
    for (int k = 0; k < 70; ++k)
      total += VIDEOCAPTURE::GifDelay(static_cast<uint64_t>(k), step);
    EXPECT_EQ(total, 100 * step) << "step " << step;
  }
}

TEST(KeyRecording, AHeadlessRecordingReplaysToTheSameVideo) {
  const std::string keys = testsupport::TempPath("recorded-hills.keys");
  const std::string first = testsupport::TempPath("recorded-hills-1.flc");
  const std::string second = testsupport::TempPath("recorded-hills-2.flc");
  testsupport::RunResult run =
      RunScene({"--keys", "hills.keys", "--record-keys", keys, "--capture-video", first}, "hills.cfg");
  ASSERT_EQ(run.status, 0) << run.error;
  const std::string script = testsupport::ReadFile(keys);
  EXPECT_EQ(script.rfind("# Key recording of corvandel 2.0: hills.cfg\n", 0), 0u) << script;
  EXPECT_NE(script.find("\nframe 0 down A\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\nframe 40 down Escape\n"), std::string::npos) << script;
  run = RunScene({"--keys", keys, "--capture-video", second}, "hills.cfg");
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_GT(std::filesystem::file_size(first), 1000u);
  EXPECT_TRUE(testsupport::ReadFile(first) == testsupport::ReadFile(second))
      << "the replay shows other frames";
}

TEST(VideoCapture, ErrorsOfTheOptionsAndTheFile) {
  const std::string folder = testsupport::FreshDir("video-errors");
  const struct {
    const char* what;
    std::vector<std::string> options;
    int status;
    const char* message;
  } cases[] = {
      {"another extension", {"--capture-video", folder + "/v.png"}, 2, "ends neither in .gif nor in .flc"},
      {"a step without a video",
       {"--frames", "2", "--video-step", "2"},
       2,
       "--video-step needs --capture-video"},
      {"a step of 0", {"--capture-video", folder + "/v.gif", "--video-step", "0"}, 2, "is not a step from 1"},
      {"a missing folder", {"--frames", "2", "--capture-video", folder + "/none/v.gif"}, 1, "cannot write"},
      {"no frame shown", {"--frames", "0", "--capture-video", folder + "/v.flc"}, 1, "no frame was shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RunResult run = RunScene(c.options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  }
  // Nothing half written is left behind.
  EXPECT_EQ(testsupport::ListDir(folder), std::vector<std::string>{});
}
