// The window host under an X server of the test's own: the window shows the
// headless capture of the same frame pixel for pixel at whole factors, keeps
// the picture through resizing and full screen, passes keys from X on as
// scan code set 1 bytes to the key-state table (a quick tap too), keeps its
// own keys, and ends the program through its normal shut-down when closed or
// sent a stop signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/childprocess.h"
#include "tests/host/pngread.h"
#include "tests/host/xsession.h"
#include "tests/support/testsupport.h"

namespace {

constexpr int kWaitMs = 30000; // generous: the machine may be busy

using Bytes = std::vector<uint8_t>;
using RGB = std::array<uint8_t, 3>;

const RGB kBlack = {0, 0, 0};

struct MODEINFO {
  int mode, width, height;
  const char* title;
};

const MODEINFO kModes[] = {
    {1, 320, 200, "pcview - 320x200, mode 13h"},
    {2, 640, 400, "pcview - 640x400, mode 100h"},
    {3, 640, 480, "pcview - 640x480, mode 101h"},
};

const MODEINFO& Mode(int mode) {
  for (const MODEINFO& m : kModes)
    if (m.mode == mode)
      return m;
  return kModes[0];
}

// One X server for the test program; each test opens its own connection.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    server = XSERVER::Shared(why);
    if (server == nullptr)
      GTEST_SKIP() << "no X server for the window tests: " << why;
    x = std::make_unique<XCONNECTION>(server->Display());
    ASSERT_TRUE(x->IsOpen()) << "cannot connect to " << server->Display();
  }

  // pcview on the window host of the X server; args after the program name.
  void StartViewer(const std::vector<std::string>& args, const std::string& folder = "") {
    ASSERT_TRUE(viewer.Start(PCVIEW_EXE, args, WindowProgramEnvironment(server->Display()),
                             {"WAYLAND_DISPLAY"}, folder));
  }

  unsigned long WaitForViewer(int mode) {
    unsigned long window = x->WaitForWindow(Mode(mode).title, kWaitMs);
    EXPECT_NE(window, 0u) << "no window '" << Mode(mode).title << "'; stderr: " << viewer.Error();
    return window;
  }

  // Holds Escape until the viewer has ended; its exit status.
  int EndWithEscape(unsigned long window) {
    x->Focus(window);
    x->Key("Escape", true);
    int status = viewer.Wait(kWaitMs);
    x->Key("Escape", false);
    return status;
  }

  XSERVER* server = nullptr;
  std::unique_ptr<XCONNECTION> x;
  CHILDPROCESS viewer;
};

// The headless capture of one frame of the viewer, cached by mode and frame.
const PNGPICTURE& HeadlessFrame(int mode, long frame) {
  static std::map<std::pair<int, long>, PNGPICTURE> frames;
  auto key = std::make_pair(mode, frame);
  auto it = frames.find(key);
  if (it == frames.end()) {
    std::string png =
        testsupport::TempPath("headless-" + std::to_string(mode) + "-" + std::to_string(frame) + ".png");
    auto r = testsupport::RunProgram(
        PCVIEW_EXE, {"--frames", std::to_string(frame), "--capture", png, std::to_string(mode)});
    EXPECT_EQ(r.status, 0) << r.error;
    it = frames.emplace(key, ReadPng(png)).first;
  }
  return it->second;
}

// Where the picture lies in the window and how it is replicated.
struct PLACE {
  int xFactor, yFactor, x, y;
};

// The capture as the window must show it: each pixel xFactor x yFactor, at
// (x, y) in a black window of windowWidth x windowHeight.
RGBIMAGE Replicated(const PNGPICTURE& p, const PLACE& at, int windowWidth, int windowHeight) {
  RGBIMAGE image;
  image.width = windowWidth;
  image.height = windowHeight;
  image.pixels.assign(static_cast<size_t>(windowWidth) * windowHeight, kBlack);
  for (int y = 0; y < p.height * at.yFactor; ++y)
    for (int x = 0; x < p.width * at.xFactor; ++x) {
      int wx = at.x + x, wy = at.y + y;
      if (wx >= 0 && wy >= 0 && wx < windowWidth && wy < windowHeight)
        image.pixels[static_cast<size_t>(wy) * windowWidth + wx] =
            p.palette[p.At(x / at.xFactor, y / at.yFactor)];
    }
  return image;
}

// The frame a window shows, from the place of the marker that moves one
// pixel a frame along the bottom rows (colour 12); 0 when there is none.
long FrameInWindow(const RGBIMAGE& shot, const MODEINFO& m, const PLACE& at) {
  const RGB marker = {255, 85, 85};
  const int span = m.width - 4;
  int y = at.y + (m.height - 1) * at.yFactor + at.yFactor / 2;
  if (y < 0 || y >= shot.height)
    return 0;
  for (int px = 0; px < m.width; ++px) {
    int x = at.x + px * at.xFactor + at.xFactor / 2;
    if (x >= 0 && x < shot.width && shot.At(x, y) == marker)
      return px == 0 ? span : px;
  }
  return 0;
}

std::string FirstDifference(const RGBIMAGE& shot, const RGBIMAGE& expected) {
  if (shot.width != expected.width || shot.height != expected.height)
    return "window " + std::to_string(shot.width) + "x" + std::to_string(shot.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  size_t differing = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) != expected.At(x, y)) {
        if (differing++ == 0) {
          std::ostringstream s;
          s << "at " << x << "," << y << " (" << int(shot.At(x, y)[0]) << "," << int(shot.At(x, y)[1]) << ","
            << int(shot.At(x, y)[2]) << ") instead of (" << int(expected.At(x, y)[0]) << ","
            << int(expected.At(x, y)[1]) << "," << int(expected.At(x, y)[2]) << ")";
          first = s.str();
        }
      }
  return differing == 0 ? "" : std::to_string(differing) + " pixels differ, first " + first;
}

// Polls the window until it shows the headless picture of the frame it
// shows, placed as given, or the time is up.
::testing::AssertionResult ShowsHeadlessPicture(XCONNECTION& x, unsigned long window, int mode,
                                                const PLACE& at, int windowWidth, int windowHeight) {
  const MODEINFO& m = Mode(mode);
  std::string last = "nothing captured";
  bool same = WaitUntil(
      [&] {
        RGBIMAGE shot = x.Capture(window);
        if (shot.width != windowWidth || shot.height != windowHeight) {
          last = "window " + x.Describe(window);
          return false;
        }
        long frame = FrameInWindow(shot, m, at);
        if (frame == 0) {
          last = "no marker where the picture's bottom row should be";
          return false;
        }
        last = FirstDifference(shot, Replicated(HeadlessFrame(mode, frame), at, windowWidth, windowHeight));
        if (!last.empty())
          last = "frame " + std::to_string(frame) + ": " + last;
        return last.empty();
      },
      kWaitMs);
  if (same)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << last;
}

Bytes KeyBytes(const std::string& output) {
  Bytes bytes;
  std::istringstream in(output);
  std::string word, value;
  while (in >> word) {
    if (word == "byte" && in >> value)
      bytes.push_back(static_cast<uint8_t>(std::stoul(value, nullptr, 16)));
  }
  return bytes;
}

bool HasLine(const std::string& output, const std::string& line) {
  return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

std::string Hex(const Bytes& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

} // namespace

TEST_F(WindowTest, ShowsTheHeadlessPictureExactlyAtWholeFactors) {
  struct Case {
    std::vector<std::string> options;
    int mode;
    int windowWidth, windowHeight;
    PLACE at;
  };
  const Case cases[] = {
      // Square pixels of 640x480, twice.
      {{"--whole-scale", "--scale", "2"}, 3, 1280, 960, {2, 2, 0, 0}},
      // 320x200 five times across and six down: 4:3 exactly.
      {{"--whole-scale", "--scale", "5"}, 1, 1600, 1200, {5, 6, 0, 0}},
      // Square pixels asked for: the fitted picture is three times, exactly.
      {{"--square-pixels", "--scale", "3"}, 1, 960, 600, {3, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + c.options.back());
    std::vector<std::string> args = c.options;
    args.push_back(std::to_string(c.mode));
    StartViewer(args);
    unsigned long window = WaitForViewer(c.mode);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(ShowsHeadlessPicture(*x, window, c.mode, c.at, c.windowWidth, c.windowHeight));
    EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();
  }
}

TEST_F(WindowTest, KeysFromXReachTheKeyStateTableAsSetOneBytes) {
  StartViewer({"--scale", "1", "-k", "1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  x->Focus(window);

  struct Case {
    const char* keysym;
    Bytes press, release;
    int entry; // key-state entry that goes down while the key is held; -1: none to see
  };
  const Case cases[] = {
      {"a", {0x1E}, {0x9E}, 30},
      {"Shift_L", {0x2A}, {0xAA}, 42},
      {"Up", {0xE0, 0x48}, {0xE0, 0xC8}, 72}, // grey cursor key
      {"KP_Up", {0x48}, {0xC8}, 72},          // keypad 8, same entry, no prefix
      {"Control_R", {0xE0, 0x1D}, {0xE0, 0x9D}, 29},
      {"KP_Enter", {0xE0, 0x1C}, {0xE0, 0x9C}, 28},
      {"KP_Divide", {0xE0, 0x35}, {0xE0, 0xB5}, 53},
      {"Home", {0xE0, 0x47}, {0xE0, 0xC7}, 71},
      {"Super_L", {0xE0, 0x5B}, {0xE0, 0xDB}, 91},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}, -1}, // all on the press
  };
  Bytes expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    ASSERT_TRUE(x->Key(c.keysym, true));
    expected.insert(expected.end(), c.press.begin(), c.press.end());
    ASSERT_TRUE(WaitUntil([&] { return KeyBytes(viewer.Output()).size() >= expected.size(); }, kWaitMs));
    if (c.entry >= 0) {
      EXPECT_TRUE(
          WaitUntil([&] { return HasLine(viewer.Output(), "down " + std::to_string(c.entry)); }, kWaitMs));
    }
    ASSERT_TRUE(x->Key(c.keysym, false));
    expected.insert(expected.end(), c.release.begin(), c.release.end());
    ASSERT_TRUE(WaitUntil([&] { return KeyBytes(viewer.Output()).size() >= expected.size(); }, kWaitMs));
    EXPECT_EQ(Hex(KeyBytes(viewer.Output())), Hex(expected));
  }

  // Held past the host's auto-repeat delay: still one make code.
  x->Key("c", true);
  expected.push_back(0x2E);
  ASSERT_TRUE(WaitUntil([&] { return HasLine(viewer.Output(), "down 46"); }, kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  x->Key("c", false);
  expected.push_back(0xAE);
  ASSERT_TRUE(WaitUntil([&] { return HasLine(viewer.Output(), "up 46"); }, kWaitMs));

  // The focus goes while B is held: its break code comes at once, and its
  // real release later (elsewhere) sends nothing more.
  x->Key("b", true);
  expected.push_back(0x30);
  ASSERT_TRUE(WaitUntil([&] { return HasLine(viewer.Output(), "down 48"); }, kWaitMs));
  x->FocusRoot();
  expected.push_back(0xB0);
  EXPECT_TRUE(WaitUntil([&] { return HasLine(viewer.Output(), "up 48"); }, kWaitMs));
  x->Key("b", false);
  x->Focus(window);

  EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();
  expected.push_back(0x01);
  std::string output = viewer.Output();
  EXPECT_EQ(Hex(KeyBytes(output)), Hex(expected));
  EXPECT_TRUE(HasLine(output, "down 1"));
  EXPECT_NE(output.find(" frames shown.\n"), std::string::npos);
}

// A key tapped for less than a frame (press and release sent together)
// still reaches the key-state table, once: the host holds it down until the
// program, which reads the table once a frame, has read it.
TEST_F(WindowTest, AQuickTapCountsOnce) {
  StartViewer({"--scale", "1", "-k", "1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  x->Focus(window);
  const struct {
    const char* keysym;
    int entry;
  } taps[] = {{"f", 33}, {"s", 31}, {"minus", 12}, {"f", 33}};
  int line = 0;
  for (const auto& t : taps) {
    SCOPED_TRACE(t.keysym);
    ASSERT_TRUE(x->Key(t.keysym, true));
    ASSERT_TRUE(x->Key(t.keysym, false));
    const std::string down = "down " + std::to_string(t.entry), up = "up " + std::to_string(t.entry);
    ASSERT_TRUE(WaitUntil(
        [&] {
          return viewer.Output().find("\n" + up + "\n", static_cast<size_t>(line)) != std::string::npos;
        },
        kWaitMs))
        << viewer.Output().substr(static_cast<size_t>(line));
    // Seen down exactly once, then up.
    const std::string output = viewer.Output();
    const size_t at = output.find("\n" + down + "\n", static_cast<size_t>(line));
    const size_t upAt = output.find("\n" + up + "\n", static_cast<size_t>(line));
    ASSERT_NE(at, std::string::npos) << output.substr(static_cast<size_t>(line));
    EXPECT_LT(at, upAt);
    EXPECT_EQ(output.find("\n" + down + "\n", at + 1), std::string::npos);
    line = static_cast<int>(upAt);
  }
  EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();
}

TEST_F(WindowTest, ScreenshotKeysSaveNumberedPngsAndNeverReachTheProgram) {
  std::string folder = testsupport::TempPath("shots");
  std::filesystem::create_directories(folder);
  testsupport::WriteFile(folder + "/pcview-0001.png", "someone else's");
  StartViewer({"--scale", "1", "-k", "3"}, folder);
  unsigned long window = WaitForViewer(3);
  ASSERT_NE(window, 0u);
  x->Focus(window);
  for (const char* key : {"F12", "Print"}) {
    x->Key(key, true);
    x->Key(key, false);
  }
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "/pcview-0003.png"); }, kWaitMs))
      << viewer.Error();
  // A key after them, so that anything they sent would be printed by now.
  x->Key("a", true);
  x->Key("a", false);
  ASSERT_TRUE(WaitUntil([&] { return KeyBytes(viewer.Output()).size() >= 2; }, kWaitMs));
  EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();

  EXPECT_EQ(Hex(KeyBytes(viewer.Output())), Hex({0x1E, 0x9E, 0x01}));
  EXPECT_EQ(testsupport::ReadFile(folder + "/pcview-0001.png"), "someone else's");
  for (const char* name : {"/pcview-0002.png", "/pcview-0003.png"}) {
    PNGPICTURE shot = ReadPng(folder + name);
    ASSERT_TRUE(shot.ok) << name;
    EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    EXPECT_NE(viewer.Error().find("screenshot saved to " + folder + name), std::string::npos)
        << viewer.Error();
  }
}

TEST_F(WindowTest, ResizingAndFullScreenKeepThePictureExact) {
  StartViewer({"--whole-scale", "--scale", "1", "-k", "3"});
  unsigned long window = WaitForViewer(3);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(ShowsHeadlessPicture(*x, window, 3, {1, 1, 0, 0}, 640, 480));

  // Twice fits 1300x1000; centred with black borders.
  x->Resize(window, 1300, 1000);
  EXPECT_TRUE(ShowsHeadlessPicture(*x, window, 3, {2, 2, 10, 20}, 1300, 1000));

  // Alt+Enter: the whole 1920x1440 screen, three times; again: back.
  FULLSCREENSERVICE windowManager(server->Display());
  ASSERT_TRUE(windowManager.IsRunning());
  x->Focus(window);
  auto altEnter = [&] {
    x->Key("Alt_L", true);
    x->Key("Return", true);
    x->Key("Return", false);
    x->Key("Alt_L", false);
  };
  altEnter();
  EXPECT_TRUE(ShowsHeadlessPicture(*x, window, 3, {3, 3, 0, 0}, server->Width(), server->Height()));
  altEnter();
  EXPECT_TRUE(ShowsHeadlessPicture(*x, window, 3, {2, 2, 10, 20}, 1300, 1000));

  EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();
  // The program saw Alt both times, never Enter.
  EXPECT_EQ(Hex(KeyBytes(viewer.Output())), Hex({0x38, 0xB8, 0x38, 0xB8, 0x01}));
}

TEST_F(WindowTest, SmoothScalingShowsFourToThreeCentred) {
  StartViewer({"--scale", "2", "1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  const PNGPICTURE& picture = HeadlessFrame(1, 1);
  ASSERT_TRUE(picture.ok);
  // 320x200 at 4:3 in 640x480 fills it; in 1000x700 it is 933x700 at 33, 0.
  struct Case {
    int windowWidth, windowHeight;
    int x, y, width, height;
  };
  const Case cases[] = {{640, 480, 0, 0, 640, 480}, {1000, 700, 33, 0, 933, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    x->Resize(window, c.windowWidth, c.windowHeight);
    std::string last;
    EXPECT_TRUE(WaitUntil(
        [&] {
          RGBIMAGE shot = x->Capture(window);
          if (shot.width != c.windowWidth || shot.height != c.windowHeight) {
            last = "window size";
            return false;
          }
          // Black borders left and right of the picture.
          for (int y = 0; y < shot.height; y += 7)
            for (int bx : {c.x - 1, c.x + c.width})
              if (bx >= 0 && bx < shot.width && shot.At(bx, y) != kBlack) {
                last = "border at " + std::to_string(bx) + "," + std::to_string(y);
                return false;
              }
          // The middle of every palette cell shows its colour through the DAC.
          for (int i = 0; i < 256; ++i) {
            double px = (i % 16) * 20 + 10, py = (i / 16) * 150 / 16 + 4.5;
            int wx = c.x + static_cast<int>(px * c.width / 320),
                wy = c.y + static_cast<int>(py * c.height / 200);
            if (shot.At(wx, wy) != picture.palette[i]) {
              last = "cell " + std::to_string(i);
              return false;
            }
          }
          return true;
        },
        kWaitMs))
        << last;
  }
  EXPECT_EQ(EndWithEscape(window), 0) << viewer.Error();
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramThroughItsShutDown) {
  StartViewer({"1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  x->Close(window);
  EXPECT_EQ(viewer.Wait(kWaitMs), 0) << viewer.Error();
  // The loop ended on Escape and the program printed its count.
  std::string output = viewer.Output();
  ASSERT_NE(output.find(" frames shown.\n"), std::string::npos) << output;
  EXPECT_GT(std::stol(output), 0) << output;
  EXPECT_FALSE(x->HasWindow(Mode(1).title));
}

// Ctrl-C with a window open presses Escape as the close button does.
TEST_F(WindowTest, AStopSignalEndsTheProgramThroughItsShutDown) {
  StartViewer({"1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  viewer.Signal(SIGINT);
  EXPECT_EQ(viewer.Wait(kWaitMs), 0) << viewer.Error();
  std::string output = viewer.Output();
  ASSERT_NE(output.find(" frames shown.\n"), std::string::npos) << output;
  EXPECT_FALSE(x->HasWindow(Mode(1).title));
}

TEST_F(WindowTest, ShownFramesAreHeldToTheDisplaysRefresh) {
  // However fast the loop could go, no more than 70 frames a second (a
  // bound a busy machine can only help to keep), from the very first frame.
  const auto start = std::chrono::steady_clock::now();
  StartViewer({"1"});
  unsigned long window = WaitForViewer(1);
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  x->Close(window);
  ASSERT_EQ(viewer.Wait(kWaitMs), 0) << viewer.Error();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long frames = std::stol(viewer.Output());
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, static_cast<long>(70 * seconds) + 2) << "in " << seconds << " s";
}

TEST(WindowHost, WithoutAUsableDisplayTheProgramSaysSoAndRunsOn) {
  struct Case {
    std::vector<std::string> set, unset;
    const char* reason;
  };
  const Case cases[] = {
      {{}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "DISPLAY is not set"},
      {{"DISPLAY=:98765"}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, ""}, // no server there
  };
  for (const Case& c : cases) {
    CHILDPROCESS viewer;
    ASSERT_TRUE(viewer.Start(PCVIEW_EXE, {"-k", "1"}, c.set, c.unset));
    std::string expected = "pcview: no usable display (";
    const std::string ending = "running without a window; press Ctrl-C to end, or use --frames N\n";
    ASSERT_TRUE(WaitUntil([&] { return viewer.Error().find(ending) != std::string::npos; }, kWaitMs))
        << viewer.Error();
    std::string error = viewer.Error();
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    // It goes on: the program is still there, running without a window.
    EXPECT_TRUE(viewer.Running());
    viewer.Kill();
  }
}
