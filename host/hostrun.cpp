// Choosing the host and running the program on it.
#include "host/hostrun.h"

#include <cstdio>

#include "host/headlesshost.h"
#include "host/keyscript.h"
#include "host/stopsignals.h"
#include "host/windowhost.h"
#include "platform/pc/pcmachine.h"

namespace {

// Runs a program on one of two hosts around the same emulated PC, ThePC(). RunOnHost first sets up
// what both need, which is line-buffered output, stop signals and a C-style argv; it then takes
// RunHeadless when the options ask for it or script the run, and RunInWindow otherwise. Each
// copies options into its host's settings and hands back an exit status. The headless path calls
// the program itself, between the host's Start and Finish, while the window host is given it
// through Run.
int RunHeadless(const HOSTOPTIONS& options, const HOSTPROGRAMINFO& info, int argc, const char* const argv[],
                const char* hostName) {
  HEADLESSSETTINGS settings;
  if (!options.keys.empty()) {
    KEYSCRIPT script;
    std::string error;
    // A script that cannot be read ends the run here, before a host exists or the program has
    // started.
    if (!script.Load(options.keys, error)) {
      std::fprintf(stderr, "%s: key script %s\n", hostName, error.c_str());
      return 2;
    }
    settings.events = script.Events();
  }
  settings.escapeAfterFrames = options.frames;
  settings.framesAsTime = info.showsNoFrames;
  settings.capturePattern = options.capture;
  std::string error;
  settings.captureFrames.Parse(options.captureFrames, error);
  settings.squarePixels = options.captureSquare;
  settings.programName = hostName;

  // Nothing scripted ends this run: say what does.
  if (options.keys.empty() && options.frames < 0)
    std::fprintf(stderr, "%s: running without a window until Ctrl-C (or use --frames N)\n", hostName);
  HEADLESSHOST host(ThePC(), std::move(settings));
  host.Start();
  int status = info.program(argc, argv);
  int hostStatus = host.Finish();
  // The program's own failure comes first: 3 from the program and 1 from Finish give 3, while 0
  // and 1 give 1.
  return status != 0 ? status : hostStatus;
}

int RunInWindow(const HOSTOPTIONS& options, HOSTPROGRAM program, int argc, const char* const argv[],
                const char* hostName) {
  WINDOWSETTINGS settings;
  settings.programName = hostName;
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
  settings.pace = !options.noPace;
  settings.layout.squarePixels = options.squarePixels;
  settings.layout.wholeFactorsOnly = options.wholeScale;
  settings.screenshotFolder = options.screenshotFolder;
  WINDOWHOST host(ThePC(), std::move(settings));
  return host.Run(program, argc, argv);
}

} // namespace

int RunOnHost(const HOSTOPTIONS& options, const HOSTPROGRAMINFO& info, const std::vector<std::string>& args,
              const char* hostName) {
  // Every line out at once, also into a pipe or a file: a run that is
  // stopped loses nothing it has printed.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  STOPSIGNALS::Install();
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  // C programs expect a null after the last argument. argc leaves it out, so two arguments make
  // three entries and argc 2. The pointers belong to args, which must stay unchanged until the run
  // is over.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  if (options.headless || IsScriptedRun(options))
    return RunHeadless(options, info, argc, argv.data(), hostName);
  return RunInWindow(options, info.program, argc, argv.data(), hostName);
}

int RunOnHost(const HOSTOPTIONS& options, HOSTPROGRAM program, const std::vector<std::string>& args,
              const char* hostName) {
  HOSTPROGRAMINFO info;
  info.program = program;
  return RunOnHost(options, info, args, hostName);
}
