// APPSTATE: what the start-up, the world construction, the camera control
// and the frame loop share: the screen and background images, the colour
// tables, the scene light, the texture and its frame counters.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/image.h"

class G3DLIGHT;

struct APPSTATE {
  std::unique_ptr<IMAGE> screenImage;     // the frame the renderer draws into
  std::unique_ptr<IMAGE> backgroundImage; // the background picture as loaded
  std::unique_ptr<COLORTABLE> shadeTable;
  // The blend and haze tables until the world construction hands them to
  // the rendering system, which owns them from then on (these are then null).
  std::unique_ptr<COLORTABLE> blendTable;
  std::unique_ptr<COLORTABLE> hazeTable;
  G3DLIGHT* sceneLight = nullptr; // owned by the world
  ANIMIMAGE* texture = nullptr;   // owned by the material library
  int textureFrameCount = 0;      // 0 for a still picture
  int textureFrame = 0;           // the frame shown next
  uint8_t backgroundColorIndex = 0;

  // The empty images (top-down) and tables the program starts with; any
  // earlier state is released first.
  void CreateStartupObjects();
  // Releases everything still owned here and forgets the borrowed pointers.
  void Release();
};

// The application's one instance.
extern APPSTATE appState;
