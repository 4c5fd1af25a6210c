// Starting the renderer inside a test, as the program does after its
// command line, on a configuration of the test scene folder.
#pragma once

#include <unistd.h>

#include <string>

#include "app/appstate.h"
#include "app/configreader.h"
#include "app/renderer.h"
#include "app/scenesettings.h"
#include "tests/app/scenefiles.h"

namespace scenefiles {

// Reads the configuration in the scene folder (its files are named relative
// to it) and starts the renderer; -1 when the configuration does not read or
// the folder cannot be entered or left, else what StartRenderer gives.
inline int StartScene(const std::string& config, RENDERER& renderer) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(Dir().c_str()) != 0)
    return -1;
  sceneSettings = SCENESETTINGS{};
  appState.CreateStartupObjects();
  const int started = ReadConfigFile(config.c_str()) == 1 ? StartRenderer(renderer) : -1;
  return chdir(previous) == 0 ? started : -1;
}

} // namespace scenefiles
