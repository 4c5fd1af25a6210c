// Entry point of the renderer: takes the command line apart, prints the
// banner, checks the arguments, has the scene configuration read and runs
// the renderer.
#include "app/corvandel.h"

#include <cstdio>
#include <string>

#include "app/appstate.h"
#include "app/commandline.h"
#include "app/configcheck.h"
#include "app/configreader.h"
#include "app/renderer.h"
#include "app/scenesettings.h"
#include "platform/version.h"

int benchmarkMode = 0;
int renderThreads = 0;

namespace {

constexpr int EXIT_FAILED = 1;

} // namespace

int CorvandelMain(int argc, const char* const argv[]) {
  // A fresh start even when called again in one process.
  sceneSettings = SCENESETTINGS{};
  ProcessArgs(argc, argv);
  std::printf("\nCorvandel ver %s\n", CORV_VERSION);
  std::printf("    By Pellinor\n\n");

  appState.CreateStartupObjects();

  if (GetNumArgs() == 0) {
    std::printf("You must specify config file!\n");
    std::fprintf(stderr, "usage: corvandel [HOST OPTIONS] CONFIG-FILE [/b] (corvandel --help tells more)\n");
    appState.Release();
    return EXIT_FAILED;
  }
  benchmarkMode = IsBenchmarkSwitch();

  char configFile[ARG_SIZE];
  GetArg(0, configFile);
  std::printf("Initializing please wait ...\n\n");
  const int read = ReadConfigFile(configFile);
  // What went wrong in the file, on standard error: the echo above stays
  // as it always was, and the warnings change nothing the program does.
  for (const std::string& warning : CheckConfigFile(configFile))
    std::fprintf(stderr, "%s\n", warning.c_str());
  if (!read) {
    std::printf("Error reading config file!\n");
    appState.Release();
    return EXIT_FAILED;
  }
  std::printf("Config File Loaded.\n\n");
  return RunRenderer(benchmarkMode);
}
