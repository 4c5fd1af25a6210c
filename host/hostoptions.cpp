// The host option table, its parser and the usage text built from it.
#include "host/hostoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/configcheck.h"
#include "host/capturefile.h"
#include "host/framelist.h"
#include "host/videocapture.h"

namespace {

// Turns the command line into HOSTOPTIONS and prints help from the same table. ParseHostOptions
// looks up each word starting with -- in HostOptionTable and calls that entry's Apply function,
// which stores the value or refuses it with a message; other words go to the program's arguments.
// Once the words are read, CheckHostOptions tests the options against each other. HostOptionsHelp
// walks the same table, so a new option needs a field, an Apply function and a table entry, and
// its help line follows.
bool ApplyHelp(HOSTOPTIONS& o, const char*, std::string&) {
  o.help = true;
  return true;
}

bool ApplyVersion(HOSTOPTIONS& o, const char*, std::string&) {
  o.version = true;
  return true;
}

bool ApplyHeadless(HOSTOPTIONS& o, const char*, std::string&) {
  o.headless = true;
  return true;
}

// Only an empty value is refused here, as --keys= gives; whether the file can be read shows later,
// when RunHeadless loads it.
bool ApplyKeys(HOSTOPTIONS& o, const char* value, std::string& error) {
  if (*value == '\0') {
    error = "needs a file name";
    return false;
  }
  o.keys = value;
  return true;
}

// Stores a count from 0 to 1000000000000. A negative number is refused, which keeps -1 free to
// mean that the option was not given.
bool ApplyFrames(HOSTOPTIONS& o, const char* value, std::string& error) {
  // strtoll sets errno when a number overflows but does not clear it on success, so an old error
  // would make a good value fail.
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(value, &end, 10);
  // An empty value leaves end at the terminating zero just as a complete number does, so it needs
  // its own test. 12 passes; 12x stops at the x and is refused.
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 0 || n > 1000000000000LL) {
    error = "'" + std::string(value) + "' is not a number of frames (0 or more)";
    return false;
  }
  o.frames = n;
  return true;
}

bool ApplyCapture(HOSTOPTIONS& o, const char* value, std::string& error) {
  // numbered is not used here: whether the name must hold a frame number depends on
  // --capture-frames, which may come later, so CheckHostOptions decides that.
  bool numbered = false;
  if (!CheckCapturePattern(value, numbered, error))
    return false;
  o.capture = value;
  return true;
}

bool ApplyCaptureFrames(HOSTOPTIONS& o, const char* value, std::string& error) {
  // The list is parsed only to refuse a bad one at once; the text is what is kept, and
  // CheckHostOptions and RunHeadless parse it again.
  FRAMELIST list;
  if (!list.Parse(value, error))
    return false;
  o.captureFrames = value;
  // captureFrames has a default, so its text alone cannot tell whether the user gave the option.
  // CheckHostOptions needs to know.
  o.captureFramesGiven = true;
  return true;
}

bool ApplyCaptureSquare(HOSTOPTIONS& o, const char*, std::string&) {
  o.captureSquare = true;
  return true;
}

bool ApplyScale(HOSTOPTIONS& o, const char* value, std::string& error) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(value, &end, 10);
  // 0 is refused because the field uses it for as large as fits, which the user gets by leaving
  // the option out. The range also makes the cast to int lossless.
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 1 || n > 16) {
    error = "'" + std::string(value) + "' is not a window scale from 1 to 16";
    return false;
  }
  o.scale = static_cast<int>(n);
  return true;
}

bool ApplyFullscreen(HOSTOPTIONS& o, const char*, std::string&) {
  o.fullscreen = true;
  return true;
}

bool ApplySquarePixels(HOSTOPTIONS& o, const char*, std::string&) {
  o.squarePixels = true;
  return true;
}

bool ApplyWholeScale(HOSTOPTIONS& o, const char*, std::string&) {
  o.wholeScale = true;
  return true;
}

bool ApplyNoPace(HOSTOPTIONS& o, const char*, std::string&) {
  o.noPace = true;
  return true;
}

bool ApplyRecordKeys(HOSTOPTIONS& o, const char* value, std::string& error) {
  if (*value == '\0') {
    error = "needs a file name";
    return false;
  }
  o.recordKeys = value;
  return true;
}

bool ApplyCaptureVideo(HOSTOPTIONS& o, const char* value, std::string& error) {
  // kind is dropped: the call is made for its verdict on the file name, so that a bad one is
  // refused during parsing.
  VIDEOCAPTURE::KIND kind;
  if (!VIDEOCAPTURE::KindOf(value, kind, error))
    return false;
  o.captureVideo = value;
  return true;
}

bool ApplyVideoStep(HOSTOPTIONS& o, const char* value, std::string& error) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 1 || n > VIDEOCAPTURE::MAX_STEP) {
    error = "'" + std::string(value) + "' is not a step from 1 to " + std::to_string(VIDEOCAPTURE::MAX_STEP);
    return false;
  }
  o.videoStep = static_cast<int>(n);
  // Kept apart from the value, since even --video-step 1, equal to the default, is an error
  // without --capture-video.
  o.videoStepGiven = true;
  return true;
}

bool ApplyThreads(HOSTOPTIONS& o, const char* value, std::string& error) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 1 || n > 256) {
    error = "'" + std::string(value) + "' is not a number of threads from 1 to 256";
    return false;
  }
  o.threads = static_cast<int>(n);
  return true;
}

bool ApplyCheck(HOSTOPTIONS& o, const char* value, std::string& error) {
  if (*value == '\0') {
    error = "needs a scene file";
    return false;
  }
  o.check = value;
  return true;
}

bool ApplySample(HOSTOPTIONS& o, const char* value, std::string& error) {
  if (*value == '\0') {
    error = "needs a sample scene's name";
    return false;
  }
  o.sample = value;
  return true;
}

} // namespace

bool IsScriptedRun(const HOSTOPTIONS& options) {
  // The test is >= 0 because --frames 0 scripts the run too: it asks for Escape at once.
  return !options.keys.empty() || options.frames >= 0 || !options.capture.empty();
}

bool CheckHostOptions(const HOSTOPTIONS& options, std::string& error) {
  if (options.capture.empty() && (options.captureFramesGiven || options.captureSquare)) {
    error = "--capture-frames and --capture-square need --capture";
    return false;
  }
  if (options.videoStepGiven && options.captureVideo.empty()) {
    error = "--video-step needs --capture-video";
    return false;
  }
  if (!options.capture.empty()) {
    bool numbered = false;
    FRAMELIST list;
    // In parsed options both texts have passed these checks already, so the calls are repeated for
    // what they put into numbered and list.
    CheckCapturePattern(options.capture, numbered, error);
    list.Parse(options.captureFrames, error);
    // Without a number the captures would share one file name. So shot.png with the frames 1,5 is
    // refused, while shot%d.png with them passes.
    if (!numbered && !list.IsSingle()) {
      error = "capturing several frames needs a frame number (%d) in the --capture name";
      return false;
    }
  }
  return true;
}

const std::vector<HOSTOPTIONSPEC>& HostOptionTable() {
  // Built on the first call and kept until the program ends, so the entry pointers that
  // ParseHostOptions takes stay valid. Entries that leave out the last field get rendererOnly
  // false.
  static const std::vector<HOSTOPTIONSPEC> table = {
      {"--help", nullptr, "print this help and exit", ApplyHelp},
      {"--version", nullptr, "print the version and exit", ApplyVersion},
      {"--headless", nullptr, "run without a window (so are runs with --keys, --frames or --capture)",
       ApplyHeadless},
      {"--keys", "FILE", "type the key script FILE (see below)", ApplyKeys},
      {"--frames", "N",
       "press Escape after N displayed frames (0: at once); in the benchmark, which shows no frames, "
       "each phase ends after the time N frames take at 70 Hz (N/70 s)",
       ApplyFrames},
      {"--capture", "NAME", "write what the monitor shows as PNG; %d (or %05d) in NAME is the frame number",
       ApplyCapture},
      {"--capture-frames", "LIST", "frames to capture: last (default), all, or e.g. 1,5,10-20",
       ApplyCaptureFrames},
      {"--capture-square", nullptr, "stretch captures to square pixels (320x200 becomes 320x240)",
       ApplyCaptureSquare},
      {"--capture-video", "FILE", "write what the monitor shows as an animated FILE.gif or FILE.flc",
       ApplyCaptureVideo},
      {"--video-step", "N", "put one frame in N into the video (default 1: all 70 a second)", ApplyVideoStep},
      {"--record-keys", "FILE", "write the run's key events as a key script that replays it",
       ApplyRecordKeys},
      {"--scale", "N", "open the window N times the mode's size (1-16; default: as large as fits)",
       ApplyScale},
      {"--fullscreen", nullptr, "start full screen (Alt+Enter switches)", ApplyFullscreen},
      {"--square-pixels", nullptr, "show 320x200 and 640x400 with square pixels instead of at 4:3",
       ApplySquarePixels},
      {"--whole-scale", nullptr, "scale by whole factors only (320x200 at --scale 5 is 4:3 exactly)",
       ApplyWholeScale},
      {"--no-pace", nullptr, "show frames as fast as the program makes them, not one per 70 Hz refresh",
       ApplyNoPace},
      {"--threads", "N",
       "draw each frame on up to N threads (default: the machine's cores; 1: one thread; small frames on "
       "one)",
       ApplyThreads, true},
      {"--check", "CONFIG",
       "check the scene file CONFIG and print only its warnings; exit 0 when there are none, 1 otherwise",
       ApplyCheck, true},
      {"--sample", "NAME", "run the installed sample scene NAME in place of CONFIG-FILE", ApplySample, true},
  };
  return table;
}

// Options take effect as they are met, so a repeated one ends with its last value. After a
// refusal, options still holds what came before it, so a caller must look at ok first.
HOSTPARSERESULT ParseHostOptions(int argc, const char* const argv[], HOSTOPTIONS& options,
                                 bool keepOtherLongOptions) {
  HOSTPARSERESULT result;
  result.programArgs.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "corvandel");
  auto refuse = [&](const std::string& why) {
    result.ok = false;
    result.error = why;
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The inner loop first steps over the -- itself and then takes the rest as it stands, so a
    // --help after it goes to the program.
    if (std::strcmp(arg, "--") == 0) {
      for (++i; i < argc; ++i)
        result.programArgs.push_back(argv[i]);
      break;
    }
    if (std::strncmp(arg, "--", 2) != 0) {
      result.programArgs.push_back(arg);
      continue;
    }
    // "--name=value" or "--name value".
    std::string name = arg;
    const char* inlineValue = nullptr;
    size_t eq = name.find('=');
    if (eq != std::string::npos) {
      // Points into argv and not into name, which is cut short next. The first = splits the word,
      // so --keys=a=b gives the name --keys and the value a=b.
      inlineValue = arg + eq + 1;
      name.resize(eq);
    }
    const HOSTOPTIONSPEC* spec = nullptr;
    for (const HOSTOPTIONSPEC& s : HostOptionTable())
      if (name == s.name)
        spec = &s;
    if (spec == nullptr) {
      if (keepOtherLongOptions) {
        result.programArgs.push_back(arg);
        continue;
      }
      return refuse("unknown option '" + name + "'");
    }
    const char* value = nullptr;
    if (spec->valueName != nullptr) {
      // An inline value counts even when it is empty, as in --keys=, and the Apply function then
      // judges it. Otherwise the next word is taken whatever it looks like, and ++i keeps the loop
      // from reading it again.
      if (inlineValue != nullptr)
        value = inlineValue;
      else if (i + 1 < argc)
        value = argv[++i];
      else
        return refuse("option '" + name + "' needs a value " + spec->valueName);
    } else if (inlineValue != nullptr) {
      // Refused rather than ignored: --headless=no would otherwise turn headless on.
      return refuse("option '" + name + "' takes no value");
    }
    std::string error;
    if (!spec->apply(options, value, error))
      return refuse("option '" + name + "': " + error);
  }
  std::string error;
  // Has to wait until the loop is done, since --capture-frames may stand before the --capture it
  // needs.
  if (!CheckHostOptions(options, error))
    return refuse(error);
  return result;
}

std::string HostUsage(const char* programName) {
  std::string text = "Usage: ";
  text += programName;
  text += " [HOST OPTIONS] CONFIG-FILE [/b]\n\n"
          "Renders the scene that CONFIG-FILE describes; with /b as the second of\n"
          "exactly two arguments it measures the two triangle drawing paths instead.\n"
          "The scene file (docs/scene-file.md in the sources tells each line's meaning)\n"
          "is these lines in this order, indented as you like:\n" +
          ConfigLayoutText() +
          "\n"
          "Keys while it runs (held keys repeat every frame):\n"
          "  Left, Right     turn left or right 3 degrees\n"
          "  Up, Down        tilt the view down or up 3 degrees (as a flight stick does)\n"
          "  Shift           turn twice as fast\n"
          "  A, Z            move 20 units forward or back, unless a mesh is in the way\n"
          "  F, G, N         flat, Gouraud or no shading\n"
          "  S, T, W         solid, textured or wireframe faces\n"
          "  Minus, Equals   the material more or less transparent (when it is TRANSPARENT)\n"
          "  Escape          end, printing the frame rate\n\n";
  // true because this usage is the renderer's, so --threads, --check and --sample are listed too.
  return text + HostOptionsHelp(true);
}

// For the programs that share the parser: the table accepts these two options whoever calls it, so
// they are refused in a separate step after parsing.
bool CheckNoRendererOptions(const HOSTOPTIONS& options, std::string& error) {
  if (!options.check.empty()) {
    error = "--check is the renderer's option (corvandel --check CONFIG)";
    return false;
  }
  if (!options.sample.empty()) {
    error = "--sample is the renderer's option (corvandel --sample NAME)";
    return false;
  }
  return true;
}

std::string HostOptionsHelp(bool withRendererOptions) {
  std::string text = "Host options (anywhere on the command line; a lone -- ends them):\n";
  for (const HOSTOPTIONSPEC& s : HostOptionTable()) {
    if (s.rendererOnly && !withRendererOptions)
      continue;
    std::string left = std::string("  ") + s.name;
    if (s.valueName != nullptr)
      left += std::string(" ") + s.valueName;
    // The help text starts in column 27: --help with its indent is 8 characters and gets 18
    // spaces. A left part of 26 characters or more gets two spaces instead, so that it does not
    // run into the help.
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "  ";
    text += left + s.help + "\n";
  }
  text += "\nKey script (--keys): one event a line, '#' starts a comment:\n"
          "  frame N down|up KEY   after the N-th displayed frame; frame 0 is the moment\n"
          "                        the program takes the keyboard\n"
          "  ms N down|up KEY      N milliseconds after the start\n"
          "KEY is a key name (Escape, A, 1, Up, Down, Left, Right, Minus, Equals, Space,\n"
          "Enter, F1, Keypad8, ...; any case) or a scan code 1..127 (decimal or 0x hex).\n"
          "Frame events make a run exact and repeatable; time events are for runs that\n"
          "show no frames, such as the benchmark.\n"
          "Captures are paletted PNG files at the mode's resolution with the pixel\n"
          "aspect in their pHYs chunk. Videos hold the shown frames at the mode's\n"
          "resolution with their palettes; GIF players slow down frames shorter than\n"
          "2/100 s, so a GIF to share wants --video-step 2 or more.\n"
          "\nIn the window: Alt+Enter switches full screen; F12 or PrintScreen saves the\n"
          "screen as NAME-0001.png, -0002 and so on in the current folder; F11 starts\n"
          "and stops a recording, NAME-0001.gif with NAME-0001.keys, the key script that\n"
          "replays the run up to its end; closing the window presses Escape for the\n"
          "program. Without a usable display the program runs on without a window.\n"
          "\nCtrl-C (SIGINT), SIGTERM and SIGHUP press Escape for the program too, so that\n"
          "it ends through its own shut-down; a second one ends it at once.\n";
  return text;
}
