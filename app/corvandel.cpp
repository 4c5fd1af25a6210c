// Entry point of the renderer: takes the command line apart, prints the
// banner, checks the arguments and has the scene configuration read.
#include "app/corvandel.h"

#include <cstdio>

#include "app/commandline.h"
#include "app/configreader.h"
#include "app/scenesettings.h"

int benchmarkMode = 0;

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

} // namespace

int CorvandelMain(int argc, const char* const argv[]) {
  ProcessArgs(argc, argv);
  std::printf("\nCorvandel ver 2.0\n");
  std::printf("    By Pellinor\n\n");

  // Start-up texture coordinates; the configuration overwrites them.
  const float startCoords[6] = {0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f};
  for (int i = 0; i < 6; ++i)
    sceneSettings.texCoords[i] = startCoords[i];

  if (GetNumArgs() == 0) {
    std::printf("You must specify config file!\n");
    return EXIT_FAILED;
  }
  benchmarkMode = IsBenchmarkSwitch();

  char configFile[ARG_SIZE];
  GetArg(0, configFile);
  std::printf("Initializing please wait ...\n\n");
  if (!ReadConfigFile(configFile)) {
    std::printf("Error reading config file!\n");
    return EXIT_FAILED;
  }
  std::printf("Config File Loaded.\n\n");

  // The renderer's start-up, frame loop and benchmark continue from here.
  return EXIT_OK;
}
