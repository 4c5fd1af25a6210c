// The renderer after the configuration has been read: the long-lived
// objects, the world, the screen mode, then the frame loop until Escape or
// the benchmark, and the shut-down with the frame rate.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/image.h"
#include "platform/mytimer.h"
#include "scene/g3dcamera.h"
#include "scene/g3dsystem.h"

// What the frame loop works on; everything exists before the first frame,
// so a frame allocates nothing.
struct RENDERER {
  std::unique_ptr<G3DSYSTEM> system;
  std::unique_ptr<G3DCAMERA> camera;
  std::unique_ptr<IMAGE> scaledBackground; // the background at screen size, if any
  G3DOBJECT* rotating = nullptr;           // the object with ID 1, if any
  MYTIMER timer;
  int32_t frames = 0;
};

// Start-up, frame loop or benchmark, shut-down; the exit status (0 after a
// normal run, 1 after a failure, whose message has been printed).
int RunRenderer(int benchmark);

// Everything up to the first frame: rendering system, camera, world, screen
// mode and frame buffer, keyboard handler, timer, scaled background. 1 when
// ready; 0 after a failure, its message printed and everything released.
int StartRenderer(RENDERER& renderer);
// One frame: background, rotation, texture frame, keyboard, view, display.
void DrawFrame(RENDERER& renderer);
// Stops the timer, gives back the keyboard and the text display; the frame
// rate of the frames drawn.
double StopRenderer(RENDERER& renderer);
// Releases the renderer's objects and the application state.
void ReleaseRenderer(RENDERER& renderer);
