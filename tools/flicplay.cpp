// flicplay: plays a FLI or FLC animation on the screen, describes one
// (--info), or decodes every frame to PNG files (--dump).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "host/hostoptions.h"
#include "host/hostrun.h"
#include "imageio/flicfile.h"
#include "imageio/pngwriter.h"
#include "platform/filereason.h"
#include "platform/globals.h"
#include "platform/version.h"
#include "tools/flicplayer.h"

namespace {

// Splits the command line between the host layer and the tool's own OPTIONS, then takes one of two
// paths. With --info or --dump, main loads the animation itself and prints or decodes it without
// starting a host. Otherwise it hands the leftover argument strings to RunOnHost together with
// PlayMain, which parses the same strings again, loads the file and leaves the playing to
// PlayOnScreen. Because main parses first, wrong usage is reported before the host starts.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "Usage: flicplay [OPTIONS] [HOST OPTIONS] FILE\n"
                      "Plays a FLI or FLC animation, describes it, or decodes its frames to files.\n"
                      "\n"
                      "Options:\n"
                      "      --info         print the size, speed and frame count, and the chunks of\n"
                      "                     every frame; nothing is played\n"
                      "      --dump DIR     decode every frame to DIR/frame-0000.png, ... (paletted PNG\n"
                      "                     with the palette in force at that frame); nothing is played\n"
                      "      --once         play the animation once (default: loop until Escape)\n"
                      "      --loops N      play it N times (N >= 1)\n"
                      "      --speed MS     milliseconds per frame (default: the file's own speed),\n"
                      "                     rounded to whole retraces of 1/70 s, at least one\n"
                      "      --mode N       screen mode 1 320x200, 2 640x400, 3 640x480, 4 800x600,\n"
                      "                     5 1024x768 (default: the smallest that holds the animation)\n"
                      "  -h, --help         this text\n"
                      "\n"
                      "The animation is shown centred on the screen; Escape stops it. The host\n"
                      "options below choose the screen and may come in any order with the others.\n"
                      "Exit status: 0 done, 1 failure (the file cannot be read, a frame is bad or a\n"
                      "capture fails), 2 wrong usage.\n\n";

// An empty dumpDir or file means "not given". Playing options left out keep the defaults of
// FLICPLAYSETTINGS, which PlayOnScreen resolves once the file is loaded.
struct OPTIONS {
  bool help = false;
  bool info = false;
  std::string dumpDir;
  std::string file;
  FLICPLAYSETTINGS play;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "flicplay: %s (see --help)\n", message.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "flicplay: %s\n", message.c_str());
  return kExitFailure;
}

// A whole decimal number within [low, high].
bool ParseNumber(const char* text, int low, int high, int& value) {
  // ParseOptions passes null when the option is the last argument. The empty string must be caught
  // here too: strtol would stop on its terminator and it would pass as 0.
  if (text == nullptr || *text == '\0')
    return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale value would reject
  // a good number.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // "12x" stops at the x and "abc" at the a, so *end refuses both. The range is tested on the
  // long, before the cast to int, and value is untouched on failure.
  if (errno != 0 || *end != '\0' || v < low || v > high)
    return false;
  value = static_cast<int>(v);
  return true;
}

// Returns "" or a message, stopping at the first problem with o partly filled. A later option
// overrides an earlier one: --once --loops 5 plays five times. A lone "-" counts as a file name.
std::string ParseOptions(int argc, const char* const argv[], OPTIONS& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--info") {
      o.info = true;
    } else if (a == "--once") {
      o.play.loops = 1;
    } else if (a == "--dump") {
      if (value == nullptr || *value == '\0')
        return "--dump needs a folder";
      o.dumpDir = value;
      ++i;
    } else if (a == "--loops") {
      if (!ParseNumber(value, 1, 1000000, o.play.loops))
        return "--loops needs a number from 1 up";
      ++i;
    } else if (a == "--speed") {
      // 0 is accepted because RetracesForMilliseconds raises it to one retrace. The upper end,
      // 3600000 ms, gives 252000 retraces, below that function's ceiling of 1 << 20.
      if (!ParseNumber(value, 0, 3600000, o.play.speedMs))
        return "--speed needs milliseconds (0 or more)";
      ++i;
    } else if (a == "--mode") {
      if (!ParseNumber(value, 1, 5, o.play.mode))
        return "--mode needs a screen mode from 1 to 5";
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      return "more than one file given";
    }
  }
  if (o.info && !o.dumpDir.empty())
    return "--info and --dump do not go together";
  return "";
}

const char* ChunkName(int type) {
  switch (type) {
  case FLIC_CHUNK_COLOR_8BIT:
    return "colour, 8-bit";
  case FLIC_CHUNK_WORD_DELTA:
    return "word delta";
  case FLIC_CHUNK_COLOR_6BIT:
    return "colour, 6-bit";
  case FLIC_CHUNK_BYTE_DELTA:
    return "byte delta";
  case FLIC_CHUNK_BLACK:
    return "black";
  case FLIC_CHUNK_BYTE_RUN:
    return "byte run";
  case FLIC_CHUNK_RAW:
    return "raw frame";
  case FLIC_CHUNK_PREVIEW:
    return "preview";
  default:
    return "unknown: the frame cannot be played";
  }
}

int Info(const OPTIONS& o, FLICFILE& flic) {
  std::printf("file: %s\n", o.file.c_str());
  std::printf("type: %s\n", flic.IsFLCFile() ? "FLC (AF12h)" : "FLI (AF11h)");
  std::printf("size: %d x %d\n", flic.GetImageWidth(), flic.GetImageHeight());
  std::printf("frames: %d\n", flic.GetNumFrames());
  int speed = flic.GetDefaultSpeed();
  // FLC speeds are milliseconds, FLI speeds ticks of 1/70 s. The conversion drops the fraction: 5
  // ticks are 5000 / 70, shown as 71 ms.
  if (flic.IsFLCFile())
    std::printf("speed: %d ms per frame\n", speed);
  else
    std::printf("speed: %d ticks of 1/70 s per frame (%d ms)\n", speed, speed * 1000 / 70);
  if (flic.GetMissingBytes() > 0)
    std::printf("note: the last frame's size runs %d byte past the end of the file (a missing pad byte)\n",
                flic.GetMissingBytes());
  for (int i = 0; i < flic.GetNumFrames(); ++i) {
    const FLICFRAME* frame = flic.GetFrameRecord(i);
    std::printf("frame %d:", i);
    if (frame->numChunks == 0)
      std::printf(" no chunks");
    for (int c = 0; c < frame->numChunks; ++c) {
      const FLICCHUNK& chunk = frame->chunks[c];
      std::printf("%s %d (%s, %d bytes)", c == 0 ? "" : ",", chunk.type, ChunkName(chunk.type),
                  static_cast<int>(chunk.size));
    }
    std::printf("\n");
  }
  return kExitOk;
}

int Dump(const OPTIONS& o, FLICFILE& flic) {
  // An existing folder is fine, but mkdir also reports EEXIST for a plain file of that name, hence
  // the stat below. A missing parent folder is not made and ends in failure.
  if (mkdir(o.dumpDir.c_str(), 0777) != 0 && errno != EEXIST)
    return Failure("cannot make the folder " + o.dumpDir);
  struct stat info {};
  if (stat(o.dumpDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Failure(o.dumpDir + " is not a folder");
  if (flic.GetImage() == nullptr)
    return Failure("no frame image for " + o.file);
  // The pixel aspect of the screen mode it plays in, shown at 4:3 as
  // captures have it: 5:6 in 320x200.
  int modeWidth = 0, modeHeight = 0;
  ModeSize(o.play.mode > 0 ? o.play.mode : ModeForSize(flic.GetImageWidth(), flic.GetImageHeight()),
           modeWidth, modeHeight);
  // On a 4:3 screen a pixel is 4 / modeWidth wide and 3 / modeHeight high, so the ratio is 4 *
  // modeHeight to 3 * modeWidth. For 320x200 that is 800 to 960, and g = 160 gives 5:6; 640x480
  // gives 1:1.
  const int g = std::gcd(4 * modeHeight, 3 * modeWidth);
  const int across = 4 * modeHeight / g, down = 3 * modeWidth / g;
  // Frames are decoded in file order because a delta frame changes just part of the picture left
  // by the one before. i is not passed to PlayFrame; it counts the calls and names the files, so
  // flic must arrive freshly loaded.
  for (int i = 0; i < flic.GetNumFrames(); ++i) {
    if (!flic.PlayFrame(1))
      return Failure("frame " + std::to_string(i) + " of " + o.file + " cannot be decoded");
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04d.png", i);
    std::string error;
    if (!PNGWRITER::Save(o.dumpDir + name, flic.GetImage(), flic.GetPalette(), across, down, error))
      return Failure(error);
  }
  std::printf("%d frames written to %s\n", flic.GetNumFrames(), o.dumpDir.c_str());
  return kExitOk;
}

// Runs on the host: plays the file its arguments name.
int PlayMain(int argc, const char* const argv[]) {
  OPTIONS o;
  // main has already reported wrong usage from the same strings, so this returns the status
  // without a message.
  if (!ParseOptions(argc, argv, o).empty() || o.file.empty())
    return kExitUsage;
  FLICFILE flic;
  if (!flic.Load(o.file.c_str()))
    return Failure(o.file + ": " + UnreadableReason(o.file, "a FLI or FLC animation"));
  std::string message;
  int status = PlayOnScreen(flic, o.play, message);
  if (!message.empty())
    std::fprintf(status == 0 ? stdout : stderr, "flicplay: %s\n", message.c_str());
  return status;
}

} // namespace

int main(int argc, char* argv[]) {
  // Host options go to the host, everything else is flicplay's own.
  HOSTOPTIONS host;
  HOSTPARSERESULT parsed = ParseHostOptions(argc, argv, host, true);
  if (!parsed.ok)
    return UsageError(parsed.error);
  std::string hostError;
  if (!CheckNoRendererOptions(host, hostError))
    return UsageError(hostError);
  // own points into these strings, so they must stay unchanged while it is in use. ParseOptions
  // starts at index 1, which leaves element 0 for the program name.
  const std::vector<std::string>& ownArgs = parsed.programArgs;
  std::vector<const char*> own;
  for (const std::string& a : ownArgs)
    own.push_back(a.c_str());
  OPTIONS o;
  std::string error = ParseOptions(static_cast<int>(own.size()), own.data(), o);
  if (!error.empty())
    return UsageError(error);
  // Comes before the missing file check, so --help works without a FILE. An unknown option beside
  // it has already ended as wrong usage.
  if (o.help || host.help) {
    std::fputs((std::string(kUsage) + HostOptionsHelp()).c_str(), stdout);
    return kExitOk;
  }
  if (host.version) {
    std::printf("flicplay %s\n", CORV_VERSION);
    return kExitOk;
  }
  if (o.file.empty())
    return UsageError("no file given");
  if (o.info || !o.dumpDir.empty()) {
    FLICFILE flic;
    if (!flic.Load(o.file.c_str()))
      return Failure(o.file + ": " + UnreadableReason(o.file, "a FLI or FLC animation"));
    return o.info ? Info(o, flic) : Dump(o, flic);
  }
  return RunOnHost(host, &PlayMain, ownArgs, "flicplay");
}
