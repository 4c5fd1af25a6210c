// GRAFIX on the screen: driver choice, clipped and scaled display, screen
// primitives matching the image ones, palette clears and fades, retrace
// waits, and images placed on the graphics window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "graphics/screenmode.h"
#include "graphics/vesadriver.h"
#include "platform/globals.h"
#include "platform/pc/vgastatus.h"
#include "tests/support/pcfixture.h"

namespace {

using GrafixOnScreen = PCTEST;

uint8_t Pattern(int x, int y) {
  return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 251);
}

void Fill(IMAGE& image, int w, int h) {
  ASSERT_EQ(image.Create(IMAGE_FORMAT_8BIT, w, h), 1);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < w; ++x)
      row[x] = Pattern(x, y);
  }
}

// What the monitor shows now.
MONITORPICTURE Shown() {
  ThePC().FrameShown();
  MONITORPICTURE p;
  ThePC().Monitor().Read(p);
  return p;
}

// A clock that moves 100 us per reading and notes the DAC at every retrace
// start, which is when a fade step has just been waited for.
class FADECLOCK : public PCCLOCK {
public:
  int64_t NowMicroseconds() override {
    now += 100;
    bool retrace = VGASTATUS::InRetrace(now);
    if (retrace && !wasRetrace) {
      std::array<uint8_t, 768> dac{};
      uint8_t mask = 0;
      ThePC().Dac().Read(dac, mask);
      atRetrace.push_back({dac[3], dac[4], dac[5]}); // entry 1
    }
    wasRetrace = retrace;
    return now;
  }
  void Restart() override { now = 0; }
  PCCALENDAR ReadCalendar() override { return PCCALENDAR(); }
  std::vector<std::array<uint8_t, 3>> atRetrace;
  int64_t now = 0;
  bool wasRetrace = true;
};

} // namespace

TEST_F(GrafixOnScreen, SetDisplayPicksTheDriverOfTheMode) {
  GRAFIX g;
  struct Case {
    int mode;
    bool vesa;
    int width, height;
  };
  const Case cases[] = {{1, false, 320, 200},  {2, true, 640, 400},   {3, true, 640, 480},
                        {4, true, 800, 600},   {5, true, 1024, 768},  {6, true, 1280, 1024},
                        {7, true, 1600, 1200}, {8, true, 1920, 1080}, {9, true, 2560, 1440},
                        {0, false, 80, 25}};
  for (const Case& c : cases) {
    int mode = c.mode;
    ASSERT_EQ(g.SetDisplay(&mode), 1) << c.mode;
    EXPECT_EQ(dynamic_cast<VESADRIVER*>(g.driver) != nullptr, c.vesa) << c.mode;
    EXPECT_EQ(g.GetWidth(1), c.width);
    EXPECT_EQ(g.GetHeight(1), c.height);
  }
  int outside = SCREEN_MODE_COUNT;
  errorHandler.SetError(ERROR_NONE);
  EXPECT_EQ(g.SetDisplay(&outside), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
  EXPECT_EQ(g.driver, nullptr);
}

TEST_F(GrafixOnScreen, DisplayImageClipsToTheScreen) {
  GRAFIX g;
  int mode = 1;
  ASSERT_EQ(g.SetDisplay(&mode), 1);
  IMAGE image;
  Fill(image, 100, 100);
  g.DisplayImage(1, &image, 0, 0, 100, 100, 300, 150);
  MONITORPICTURE p = Shown();
  int shown = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (p.pixels[y * 320 + x] != 0) {
        ++shown;
        ASSERT_GE(x, 300);
        ASSERT_GE(y, 150);
        ASSERT_EQ(p.pixels[y * 320 + x], Pattern(x - 300, y - 150));
      }
  EXPECT_EQ(shown, 20 * 50);
  // From above and left: the source moves with the clipped destination.
  g.ClearDisplay(1, 0);
  g.DisplayImage(1, &image, 0, 0, 100, 100, -10, -5);
  p = Shown();
  EXPECT_EQ(p.pixels[0], Pattern(10, 5));
  EXPECT_EQ(p.pixels[89], Pattern(99, 5));
  EXPECT_EQ(p.pixels[90], 0);
}

TEST_F(GrafixOnScreen, ScaledDisplayOnABankedScreen) {
  GRAFIX g;
  int mode = 3;
  ASSERT_EQ(g.SetDisplay(&mode), 1);
  g.SetScaleFactor(2, 1, 2, 1);
  IMAGE image;
  Fill(image, 320, 240);
  g.DisplayImage(1, &image, 0, 0, 320, 240, 0, 0);
  MONITORPICTURE p = Shown();
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3)
      ASSERT_EQ(p.pixels[y * 640 + x], Pattern(x / 2, y / 2)) << x << "," << y;
  g.SetScaleFactor(1, 0, 1, 1); // a zero scale is refused, not divided by
  g.ClearDisplay(1, 0);
  g.DisplayImage(1, &image, 0, 0, 320, 240, 0, 0);
  p = Shown();
  EXPECT_EQ(p.pixels[0], 0);
}

TEST_F(GrafixOnScreen, ScreenShapesMatchTheSameShapesDrawnIntoAnImage) {
  struct Screen {
    int mode, width, height;
  };
  for (const Screen s : {Screen{1, 320, 200}, Screen{3, 640, 480}}) {
    GRAFIX g;
    int mode = s.mode;
    ASSERT_EQ(g.SetDisplay(&mode), 1);
    IMAGE image;
    ASSERT_EQ(image.Create(IMAGE_FORMAT_8BIT, s.width, s.height), 1);
    image.Clear(0);
    auto draw = [&](auto target) {
      g.penColor = 5;
      g.fillColor = 9;
      g.DrawLine(target, -20, -30, s.width + 40, s.height / 2);
      g.DrawLine(target, 17, 180, 3, 2);
      g.DrawLine(target, 40, 70, 300, 71);
      g.DrawPixel(target, 33, 44);
      g.FillRect(target, 150, 90, 100, 60);
      g.DrawRect(target, 10, 10, 60, 120);
      g.FillEllipse(target, 250, 5, 40, 30);
      g.DrawEllipse(target, 200, 130, 50, 60);
      g.penColor = 7;
      g.DrawEllipse(target, 0, s.height - 1, 30, 12);
    };
    draw(1);
    draw(&image);
    MONITORPICTURE p = Shown();
    int differences = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        differences += p.pixels[y * s.width + x] != image.SetOffset(x, y)[0];
    EXPECT_EQ(differences, 0) << "mode " << s.mode;
  }
}

TEST_F(GrafixOnScreen, ClearPaletteBlacksOutTheScreen) {
  GRAFIX g;
  int mode = 1;
  ASSERT_EQ(g.SetDisplay(&mode), 1);
  g.ClearPalette(1, 0, 0, 0);
  std::array<uint8_t, 768> dac{};
  uint8_t mask = 0;
  pc.Dac().Read(dac, mask);
  for (uint8_t v : dac)
    ASSERT_EQ(v, 0);
  g.ClearPalette(1, 255, 128, 7);
  pc.Dac().Read(dac, mask);
  EXPECT_EQ(dac[765], 63);
  EXPECT_EQ(dac[766], 32);
  EXPECT_EQ(dac[767], 1);
}

TEST_F(GrafixOnScreen, FadePaletteStepsOnePerRetraceAndKeepsThePalette) {
  GRAFIX g;
  int mode = 1;
  ASSERT_EQ(g.SetDisplay(&mode), 1);
  RGBPALETTE palette;
  palette.SetEntry(1, RGBCOLOR{200, 100, 40});
  using C = std::array<uint8_t, 3>;
  struct Case {
    int direction;
    std::vector<C> steps; // the DAC's entry 1 after each step
  };
  const Case cases[] = {
      {1, {{0, 0, 0}, {12, 6, 2}, {25, 12, 5}, {37, 18, 7}}},
      {0, {{37, 18, 7}, {25, 12, 5}, {12, 6, 2}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    FADECLOCK clock;
    pc.SetClock(&clock);
    g.ClearPalette(1, 63, 63, 63);
    clock.atRetrace.clear();
    g.FadePalette(1, &palette, c.direction, 4);
    std::array<uint8_t, 768> dac{};
    uint8_t mask = 0;
    pc.Dac().Read(dac, mask);
    // One retrace before each step: the DAC at retrace k holds step k - 1.
    ASSERT_EQ(clock.atRetrace.size(), 4u);
    for (size_t k = 1; k < 4; ++k)
      EXPECT_EQ(clock.atRetrace[k], c.steps[k - 1]) << "direction " << c.direction << " step " << k;
    EXPECT_EQ((C{dac[3], dac[4], dac[5]}), c.steps[3]) << "direction " << c.direction;
    EXPECT_EQ(palette.GetColor(1).red, 200);
    EXPECT_EQ(palette.GetColor(1).blue, 40);
    pc.SetClock(nullptr);
  }
  g.FadePalette(1, &palette, 1, 0); // no steps: nothing
}

TEST_F(GrafixOnScreen, WaitForRetraceCountsRetraceStarts) {
  GRAFIX g;
  MANUALCLOCK clock;
  clock.SetStepPerReading(50);
  pc.SetClock(&clock);
  clock.Set(1000); // outside a retrace
  g.WaitForRetrace(2);
  int64_t now = pc.ClockMicroseconds();
  EXPECT_EQ(VGASTATUS::FrameAt(now), 3); // the starts of frames 1, 2 and 3
  EXPECT_TRUE(VGASTATUS::InRetrace(now));
  g.WaitForRetraceEnd();
  EXPECT_FALSE(VGASTATUS::InRetrace(pc.ClockMicroseconds() - 50));
  pc.SetClock(nullptr);
}

TEST_F(GrafixOnScreen, ADebugImageLiesOnTheGraphicsWindow) {
  GRAFIX g;
  int mode = 1;
  ASSERT_EQ(g.SetDisplay(&mode), 1);
  {
    IMAGE screen;
    screen.SetDebugFlag(1);
    ASSERT_EQ(screen.Create(IMAGE_FORMAT_8BIT, 320, 200), 1);
    EXPECT_EQ(screen.GetBuffer(), pc.Linear(0xA0000));
    screen.Clear(0);
    g.penColor = 6;
    g.DrawLine(&screen, 0, 199, 319, 199);
    g.DisplayImage(1, &screen, 0, 0, 320, 200, 0, 0); // onto itself
    MONITORPICTURE p;
    pc.Monitor().Read(p);
    EXPECT_EQ(p.pixels[199 * 320 + 160], 6);
  }
  // Still mapped after the image went: its pixels were never its own.
  EXPECT_EQ(*pc.Linear(0xA0000 + 199 * 320), 6);
  IMAGE large;
  large.SetDebugFlag(1);
  ASSERT_EQ(large.Create(IMAGE_FORMAT_8BIT, 640, 480), 1);
  EXPECT_NE(large.GetBuffer(), pc.Linear(0xA0000));
  large.Clear(1);
}
