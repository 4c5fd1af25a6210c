// The host option table, its parser and the usage text built from it.
#include "host/hostoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/capturefile.h"
#include "host/framelist.h"

namespace {

bool ApplyHelp(HOSTOPTIONS& o, const char*, std::string&) {
  o.showHelp = true;
  return true;
}

bool ApplyVersion(HOSTOPTIONS& o, const char*, std::string&) {
  o.showVersion = true;
  return true;
}

bool ApplyHeadless(HOSTOPTIONS& o, const char*, std::string&) {
  o.headless = true;
  return true;
}

bool ApplyKeys(HOSTOPTIONS& o, const char* value, std::string& error) {
  if (*value == '\0') {
    error = "needs a file name";
    return false;
  }
  o.keysFile = value;
  return true;
}

bool ApplyFrames(HOSTOPTIONS& o, const char* value, std::string& error) {
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 0 || n > 1000000000000LL) {
    error = "'" + std::string(value) + "' is not a number of frames (0 or more)";
    return false;
  }
  o.escapeAfterFrames = n;
  return true;
}

bool ApplyCapture(HOSTOPTIONS& o, const char* value, std::string& error) {
  bool numbered = false;
  if (!CheckCapturePattern(value, numbered, error))
    return false;
  o.capturePattern = value;
  return true;
}

bool ApplyCaptureFrames(HOSTOPTIONS& o, const char* value, std::string& error) {
  FRAMELIST list;
  if (!list.Parse(value, error))
    return false;
  o.captureFrames = value;
  o.captureFramesGiven = true;
  return true;
}

bool ApplySquare(HOSTOPTIONS& o, const char*, std::string&) {
  o.squarePixels = true;
  return true;
}

bool ApplyScale(HOSTOPTIONS& o, const char* value, std::string& error) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno != 0 || n < 1 || n > 16) {
    error = "'" + std::string(value) + "' is not a window scale from 1 to 16";
    return false;
  }
  o.windowScale = static_cast<int>(n);
  return true;
}

bool ApplyFullscreen(HOSTOPTIONS& o, const char*, std::string&) {
  o.fullscreen = true;
  return true;
}

bool ApplySquarePixels(HOSTOPTIONS& o, const char*, std::string&) {
  o.windowSquarePixels = true;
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

} // namespace

bool IsScriptedRun(const HOSTOPTIONS& options) {
  return !options.keysFile.empty() || options.escapeAfterFrames >= 0 || !options.capturePattern.empty();
}

bool CheckHostOptions(const HOSTOPTIONS& options, std::string& error) {
  if (options.capturePattern.empty() && (options.captureFramesGiven || options.squarePixels)) {
    error = "--capture-frames and --capture-square need --capture";
    return false;
  }
  if (!options.capturePattern.empty()) {
    bool numbered = false;
    FRAMELIST list;
    CheckCapturePattern(options.capturePattern, numbered, error);
    list.Parse(options.captureFrames, error);
    if (!numbered && !list.IsSingle()) {
      error = "capturing several frames needs a frame number (%d) in the --capture name";
      return false;
    }
  }
  return true;
}

const std::vector<HOSTOPTIONSPEC>& HostOptionTable() {
  static const std::vector<HOSTOPTIONSPEC> table = {
      {"--help", nullptr, "print this help and exit", ApplyHelp},
      {"--version", nullptr, "print the version and exit", ApplyVersion},
      {"--headless", nullptr, "run without a window (so are runs with --keys, --frames or --capture)",
       ApplyHeadless},
      {"--keys", "FILE", "type the key script FILE (see below)", ApplyKeys},
      {"--frames", "N", "press Escape after N displayed frames (0: at once)", ApplyFrames},
      {"--capture", "NAME", "write what the monitor shows as PNG; %d (or %05d) in NAME is the frame number",
       ApplyCapture},
      {"--capture-frames", "LIST", "frames to capture: last (default), all, or e.g. 1,5,10-20",
       ApplyCaptureFrames},
      {"--capture-square", nullptr, "stretch captures to square pixels (320x200 becomes 320x240)", ApplySquare},
      {"--scale", "N", "open the window N times the mode's size (1-16; default: as large as fits)", ApplyScale},
      {"--fullscreen", nullptr, "start full screen (Alt+Enter switches)", ApplyFullscreen},
      {"--square-pixels", nullptr, "show 320x200 and 640x400 with square pixels instead of at 4:3",
       ApplySquarePixels},
      {"--whole-scale", nullptr, "scale by whole factors only (320x200 at --scale 5 is 4:3 exactly)",
       ApplyWholeScale},
      {"--no-pace", nullptr, "show frames as fast as the program makes them, not one per 70 Hz refresh",
       ApplyNoPace},
      {"--threads", "N", "draw each frame on N threads (default: the machine's cores; 1: one thread)",
       ApplyThreads},
  };
  return table;
}

HOSTPARSERESULT ParseHostOptions(int argc, const char* const argv[], HOSTOPTIONS& options) {
  HOSTPARSERESULT result;
  result.programArgs.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "corvandel");
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--", 2) != 0)
      break;
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    // "--name=value" or "--name value".
    std::string name = arg;
    const char* inlineValue = nullptr;
    size_t eq = name.find('=');
    if (eq != std::string::npos) {
      inlineValue = arg + eq + 1;
      name.resize(eq);
    }
    const HOSTOPTIONSPEC* spec = nullptr;
    for (const HOSTOPTIONSPEC& s : HostOptionTable())
      if (name == s.name)
        spec = &s;
    if (spec == nullptr) {
      result.ok = false;
      result.error = "unknown option '" + name + "'";
      return result;
    }
    const char* value = nullptr;
    if (spec->valueName != nullptr) {
      if (inlineValue != nullptr) {
        value = inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        result.ok = false;
        result.error = "option '" + name + "' needs a value " + spec->valueName;
        return result;
      }
    } else if (inlineValue != nullptr) {
      result.ok = false;
      result.error = "option '" + name + "' takes no value";
      return result;
    }
    std::string error;
    if (!spec->apply(options, value, error)) {
      result.ok = false;
      result.error = "option '" + name + "': " + error;
      return result;
    }
  }
  for (; i < argc; ++i)
    result.programArgs.push_back(argv[i]);
  std::string error;
  if (!CheckHostOptions(options, error)) {
    result.ok = false;
    result.error = error;
  }
  return result;
}

std::string HostUsage(const char* programName) {
  std::string text = "Usage: ";
  text += programName;
  text += " [HOST OPTIONS] CONFIG-FILE [/b]\n\n"
          "Renders the scene that CONFIG-FILE describes; with /b as the second\n"
          "argument it measures the two triangle drawing paths instead.\n\n";
  return text + HostOptionsHelp();
}

std::string HostOptionsHelp() {
  std::string text = "Host options (before the program's own arguments):\n";
  for (const HOSTOPTIONSPEC& s : HostOptionTable()) {
    std::string left = std::string("  ") + s.name;
    if (s.valueName != nullptr)
      left += std::string(" ") + s.valueName;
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
          "aspect in their pHYs chunk.\n"
          "\nIn the window: Alt+Enter switches full screen; F12 or PrintScreen saves the\n"
          "screen as NAME-0001.png, -0002 and so on in the current folder; closing the\n"
          "window presses Escape for the program. Without a usable display the program\n"
          "runs on without a window.\n";
  return text;
}
