// APPSTATE: the start-up objects and their release.
#include "app/appstate.h"

// Creates the program's start-up objects and lets them go again in one shared instance; creating
// releases first, so it can be called again at any time.
APPSTATE appState;

void APPSTATE::CreateStartupObjects() {
  Release();
  screenImage = std::make_unique<IMAGE>(IMAGE_TOP_DOWN);
  backgroundImage = std::make_unique<IMAGE>(IMAGE_TOP_DOWN);
  shadeTable = std::make_unique<COLORTABLE>();
  blendTable = std::make_unique<COLORTABLE>();
  hazeTable = std::make_unique<COLORTABLE>();
}

void APPSTATE::Release() {
  screenImage.reset();
  backgroundImage.reset();
  shadeTable.reset();
  blendTable.reset();
  hazeTable.reset();
  // The borrowed pointers are only forgotten, since their owners delete the objects.
  sceneLight = nullptr;
  texture = nullptr;
  textureFrameCount = 0;
  textureFrame = 0;
  backgroundColorIndex = 0;
}
