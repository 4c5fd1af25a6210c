// The renderer's start-up on a machine that cannot show the configured mode.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "app/appstate.h"
#include "app/configreader.h"
#include "app/renderer.h"
#include "app/scenesettings.h"
#include "tests/app/scenestart.h"
#include "tests/support/pcfixture.h"

class RendererStart : public PCTEST {};

// Without the VESA functions the 640 x 480 mode cannot be set: the start-up
// says so and stops instead of drawing into a frame buffer of no pixels.
TEST_F(RendererStart, AModeTheAdapterCannotSetEndsTheStartUp) {
  PCCONFIG plainVga;
  plainVga.vesa = false;
  Fresh(plainVga);
  const struct {
    const char* mode;
    int started;
  } cases[] = {{"640x480x256", 0}, {"320x200x256", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    scenefiles::SCENE scene;
    scene.mode = c.mode;
    const std::string config = scenefiles::WriteConfig(scene, "mode");
    testing::internal::CaptureStdout();
    RENDERER renderer;
    const int started = scenefiles::StartScene(config, renderer);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(started, c.started);
    const std::string end = "\n**** World Is Created ****\n";
    if (c.started == 0) {
      EXPECT_EQ(printed.substr(printed.size() - end.size() - 28), end + "Can not set the video mode!\n");
      // Everything is released.
      EXPECT_EQ(renderer.system, nullptr);
      EXPECT_EQ(appState.screenImage, nullptr);
    } else {
      EXPECT_EQ(printed.substr(printed.size() - end.size()), end);
      EXPECT_EQ(appState.screenImage->GetWidth(), 320);
      StopRenderer(renderer);
      ReleaseRenderer(renderer);
    }
  }
}
