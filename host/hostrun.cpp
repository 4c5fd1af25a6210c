// Choosing the host and running the program on it.
#include "host/hostrun.h"

#include <cstdio>

#include "host/headlesshost.h"
#include "host/keyscript.h"
#include "platform/pc/pcmachine.h"

int RunOnHost(const HOSTOPTIONS& options, HOSTPROGRAM program, const std::vector<std::string>& args,
              const char* hostName) {
  HEADLESSSETTINGS settings;
  if (!options.keysFile.empty()) {
    KEYSCRIPT script;
    std::string error;
    if (!script.Load(options.keysFile, error)) {
      std::fprintf(stderr, "%s: key script %s\n", hostName, error.c_str());
      return 2;
    }
    settings.events = script.Events();
  }
  settings.escapeAfterFrames = options.escapeAfterFrames;
  settings.capturePattern = options.capturePattern;
  std::string error;
  settings.captureFrames.Parse(options.captureFrames, error);
  settings.squarePixels = options.squarePixels;

  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  argv.push_back(nullptr);

  HEADLESSHOST host(ThePC(), std::move(settings));
  host.Start();
  int status = program(static_cast<int>(argv.size()) - 1, argv.data());
  int hostStatus = host.Finish();
  return status != 0 ? status : hostStatus;
}
