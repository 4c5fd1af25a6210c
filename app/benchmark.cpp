// DoBenchMark: one small triangle drawn again and again, first through the
// direct path, then through the edge-table path. Each drawn triangle counts
// as a frame; the screen image is never shown.
#include "app/benchmark.h"

#include <cstdio>
#include <thread>

#include "app/appstate.h"
#include "app/consolekey.h"
#include "app/programkeys.h"
#include "app/scenesettings.h"
#include "graphics/grafix.h"
#include "platform/globals.h"
#include "platform/mytimer.h"
#include "raster/fixedpoint.h"
#include "raster/fxpvertex.h"
#include "scene/detaildata.h"
#include "scene/g3dsystem.h"

namespace {

constexpr int32_t FLAT_SHADE = 63;

// A texture coordinate in 16.16 texels.
int32_t Texel(float coordinate) {
  return fxp::Trunc(coordinate * 255.0f * 65536.0f);
}

FXPVERTEX Vertex(int x, int y, float u, float v, int shade) {
  FXPVERTEX p;
  p.x = fxp::Shl16(x);
  p.y = y;
  p.u = Texel(u);
  p.v = Texel(v);
  p.shade = fxp::Shl16(shade);
  return p;
}

using TESTDRAW = void (G3DSYSTEM::*)(const FXPVERTEX*, const FXPVERTEX*, const FXPVERTEX*, IMAGE*, int32_t,
                                     int, int, int, COLORTABLE*, COLORTABLE*, COLORTABLE*);

// Draws until Escape is down; the rate of triangles per second.
double Measure(G3DSYSTEM* system, TESTDRAW draw, const FXPVERTEX triangle[3]) {
  MYTIMER timer;
  timer.StartTimer();
  int32_t count = 0;
  while (keyboardInput.IsKeyDown(programkeys::ESCAPE) != 1) {
    ++count;
    (system->*draw)(&triangle[0], &triangle[1], &triangle[2], appState.texture, FLAT_SHADE, count,
                    G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr, appState.shadeTable.get(), nullptr);
  }
  timer.EndTimer();
  return timer.GetFrameRate(count);
}

} // namespace

void DoBenchMark(G3DSYSTEM* system) {
  system->SetViewPort(0, 0, 319, 199);
  const float* t = sceneSettings.texCoords;
  const FXPVERTEX triangle[3] = {Vertex(50, 50, t[0], t[1], 0), Vertex(41, 54, t[2], t[3], 32),
                                 Vertex(50, 54, t[4], t[5], 63)};

  const double rate1 = Measure(system, &G3DSYSTEM::TestDrawTriangle, triangle);
  while (keyboardInput.IsKeyDown(programkeys::ESCAPE) != 0)
    std::this_thread::yield(); // the key is let go on another thread
  const double rate2 = Measure(system, &G3DSYSTEM::TestDrawTriangle2, triangle);

  keyboardInput.DeInit();
  grafix.ResetDisplay();
  std::printf("1. Frame rate was %4.2f fps.\n", static_cast<double>(static_cast<float>(rate1)));
  std::printf("2. Frame rate was %4.2f fps.\n", static_cast<double>(static_cast<float>(rate2)));
  std::fflush(stdout);
  WaitForConsoleKey();
}
