// main of the web page: runs the renderer on a scene, or plays an animation,
// on the web host. The page passes what its address asks for:
//   [--keys FILE] [--frames N] SCENE.cfg     the renderer on a scene
//   [--keys FILE] [--frames N] --flic FILE   the animation until Escape
// with the gallery's files in the folder the program starts in.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/corvandel.h"
#include "host/keyscript.h"
#include "host/webhost.h"
#include "imageio/flicfile.h"
#include "platform/pc/pcmachine.h"
#include "tools/flicplayer.h"

namespace {

// Where the page's file system holds the gallery.
constexpr const char* kSceneFolder = "/scenes";

EM_JS(void, PageProgramEnded, (int status), { Module.corvProgramEnded(status); });

int PlayAnimation(int argc, const char* const argv[]) {
  if (argc < 2)
    return 2;
  FLICFILE flic;
  if (!flic.Load(argv[1])) {
    std::fprintf(stderr, "flicplay: cannot read %s as a FLI or FLC animation\n", argv[1]);
    return 1;
  }
  FLICPLAYSETTINGS settings; // until Escape, at the file's own speed
  std::string message;
  const int status = PlayOnScreen(flic, settings, message);
  if (!message.empty())
    std::fprintf(status == 0 ? stdout : stderr, "flicplay: %s\n", message.c_str());
  return status;
}

int Run(int argc, char* argv[]) {
  WEBSETTINGS settings;
  std::string flic;
  std::vector<std::string> programArgs = {"corvandel"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if ((a == "--keys" || a == "--frames" || a == "--flic") && value == nullptr) {
      std::fprintf(stderr, "corvandel: %s needs a value\n", a.c_str());
      return 2;
    }
    if (a == "--keys") {
      KEYSCRIPT script;
      std::string error;
      if (!script.Load(value, error)) {
        std::fprintf(stderr, "corvandel: key script %s\n", error.c_str());
        return 2;
      }
      settings.events = script.Events();
      ++i;
    } else if (a == "--frames") {
      char* end = nullptr;
      errno = 0;
      const long long n = std::strtoll(value, &end, 10);
      if (errno != 0 || *end != '\0' || n < 0) {
        std::fprintf(stderr, "corvandel: --frames needs a frame count, not %s\n", value);
        return 2;
      }
      settings.escapeAfterFrames = n;
      ++i;
    } else if (a == "--flic") {
      flic = value;
      ++i;
    } else {
      programArgs.push_back(a);
    }
  }
  HOSTPROGRAM program = &CorvandelMain;
  if (!flic.empty()) {
    program = &PlayAnimation;
    programArgs = {"flicplay", flic};
  }
  std::vector<const char*> args;
  for (const std::string& a : programArgs)
    args.push_back(a.c_str());
  args.push_back(nullptr);
  WEBHOST host(ThePC(), std::move(settings));
  return host.Run(program, static_cast<int>(args.size()) - 1, args.data());
}

} // namespace

int main(int argc, char* argv[]) {
  if (chdir(kSceneFolder) != 0)
    std::fprintf(stderr, "corvandel: no scene folder %s: %s\n", kSceneFolder, std::strerror(errno));
  const int status = Run(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  PageProgramEnded(status);
  return status;
}
