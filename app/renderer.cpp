// The renderer's start-up, frame loop and shut-down.
#include "app/renderer.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "app/appstate.h"
#include "app/benchmark.h"
#include "app/camerainput.h"
#include "app/corvandel.h"
#include "app/programkeys.h"
#include "app/scenesettings.h"
#include "app/worldbuilder.h"
#include "graphics/grafix.h"
#include "platform/globals.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int DISPLAY = 1;

// The background picture at the size of the screen image.
std::unique_ptr<IMAGE> ScaleBackground() {
  IMAGE* screen = appState.screenImage.get();
  IMAGE* background = appState.backgroundImage.get();
  auto scaled = std::make_unique<IMAGE>(IMAGE_TOP_DOWN);
  // Takes its size from the screen image, so StartRenderer calls this after that image is created.
  scaled->Create(IMAGE_FORMAT_8BIT, screen->GetWidth(), screen->GetHeight());
  // The scale factor is state kept in grafix, target over source: a picture 320 wide on a screen
  // 640 wide is set as 640 over 320.
  grafix.SetScaleFactor(scaled->GetWidth(), background->GetWidth(), scaled->GetHeight(),
                        background->GetHeight());
  grafix.ScaleImage(background, 0, 0, background->GetWidth(), background->GetHeight(), scaled.get(), 0, 0);
  grafix.SetScaleFactor(1, 1, 1, 1);
  return scaled;
}

} // namespace

// The world comes before the screen mode because Create3DDatabase loads the shade table whose
// palette is set below. The failure paths release what was built so far, so the caller has nothing
// to undo.
int StartRenderer(RENDERER& r) {
  const SCENESETTINGS& s = sceneSettings;
  r.system = std::make_unique<G3DSYSTEM>();
  r.camera = std::make_unique<G3DCAMERA>();
  r.camera->Move(s.cameraPosition[0], s.cameraPosition[1], s.cameraPosition[2]);
  r.camera->SetAngle(s.cameraAngle[0], s.cameraAngle[1], s.cameraAngle[2]);

  G3DSYSTEM* system = r.system.get();
  system->SetDestination(appState.screenImage.get());
  system->SetViewDistance(s.viewDistance);
  system->SetNearClipZ(s.nearClipZ);
  system->SetDepthCueing(s.depthCue, s.depthScale);

  const int built = Create3DDatabase(system);
  if (built != WORLD_CREATED) {
    if (built == WORLD_FAILED)
      std::printf("Error creating 3D environment!\n");
    ReleaseRenderer(r);
    return 0;
  }
  system->Init();

  int mode = s.videoMode;
  const int displaySet = grafix.SetDisplay(&mode);
  if (displaySet)
    grafix.SetPalette(DISPLAY, appState.shadeTable->GetPalette());
  IMAGE* screen = appState.screenImage.get();
  if (s.debugMode == 1)
    screen->SetDebugFlag(1);
  // Without a screen mode or a frame buffer there is nothing to draw into.
  if (!displaySet ||
      !screen->Create(IMAGE_FORMAT_8BIT, grafix.GetWidth(DISPLAY), grafix.GetHeight(DISPLAY))) {
    // The text display comes back before the message is printed, so that it can be read.
    grafix.ResetDisplay();
    std::printf("Can not set the video mode!\n");
    ReleaseRenderer(r);
    return 0;
  }
  system->SetScreenCenter(screen->GetWidth() / 2, screen->GetHeight() / 2);
  keyboardInput.Init();
  // The benchmark measures the drawing paths on one thread.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Outside the benchmark a positive renderThreads wins: on 8 cores, 4 gives 4 and 0 gives 8. The
  // floor of 1 covers hardware_concurrency returning 0 for an unknown count.
  system->SetThreads(benchmarkMode != 0 ? 1 : renderThreads > 0 ? renderThreads : cores);

  r.frames = 0;
  r.timer.StartTimer();
  // Borrowed from the world that system owns; PlaceMeshes gives its meshes the ID 1.
  r.rotating = system->FindObjectByID(1);
  if (s.hasBackground)
    r.scaledBackground = ScaleBackground();
  return 1;
}

void DrawFrame(RENDERER& r) {
  IMAGE* screen = appState.screenImage.get();
  ++r.frames;
  if (IMAGE* background = r.scaledBackground.get())
    grafix.CopyImage(background, 0, 0, background->GetWidth(), background->GetHeight(), screen, 0, 0);
  else
    screen->Clear(appState.backgroundColorIndex);
  if (r.rotating != nullptr)
    r.rotating->Rotate(sceneSettings.objectRotate[0], sceneSettings.objectRotate[1],
                       sceneSettings.objectRotate[2]);
  // The frame is set before the counter advances and wraps: three frames play as 0, 1, 2, 0.
  if (appState.textureFrameCount > 0 && appState.texture != nullptr) {
    appState.texture->SetFrame(appState.textureFrame);
    if (++appState.textureFrame >= appState.textureFrameCount)
      appState.textureFrame = 0;
  }
  // Keys are handled ahead of ShowView, so a camera move shows in this same frame.
  HandleInput(r.system.get(), r.camera.get());
  r.system->ShowView(r.camera.get());
  grafix.DisplayImage(DISPLAY, screen, 0, 0, screen->GetWidth(), screen->GetHeight(), 0, 0);
}

// The timer ends first, so that the shut-down steps do not count towards the rate.
double StopRenderer(RENDERER& r) {
  r.timer.EndTimer();
  keyboardInput.DeInit();
  grafix.ResetDisplay();
  return r.timer.GetFrameRate(r.frames);
}

// The order follows who points at whom: rotating points into the world held by system, and the
// light there uses the shade table owned by appState, which therefore goes last. A half-built
// renderer is accepted, since resetting an empty pointer does nothing.
void ReleaseRenderer(RENDERER& r) {
  r.rotating = nullptr;
  r.scaledBackground.reset();
  r.camera.reset();
  // The world, with the light, and the material library, with the texture.
  r.system.reset();
  appState.Release();
}

int RunRenderer(int benchmark) {
  RENDERER renderer;
  if (!StartRenderer(renderer))
    return EXIT_FAILED;
  if (benchmark) {
    DoBenchMark(renderer.system.get());
    ReleaseRenderer(renderer);
    return EXIT_OK;
  }
  while (!keyboardInput.IsKeyDown(programkeys::ESCAPE))
    DrawFrame(renderer);
  const double rate = StopRenderer(renderer);
  // framebench searches the output for "Frame rate was " and reads the number behind it, so a
  // change of wording here must be made there too.
  std::printf("Frame rate was %4.2f fps.\n", static_cast<double>(static_cast<float>(rate)));
  ReleaseRenderer(renderer);
  return EXIT_OK;
}
