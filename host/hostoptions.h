// HOSTOPTIONS: options of the modern host, given as long "--" options before
// the program's own arguments and taken out before the program sees them.
// One table (HostOptionTable) drives both the parsing and --help.
#pragma once

#include <string>
#include <vector>

struct HOSTOPTIONS {
  bool showHelp = false;
  bool showVersion = false;
  bool headless = false;
  std::string keysFile;           // key script (host/keyscript.h)
  long long escapeAfterFrames = -1; // --frames; -1 when not given
  std::string capturePattern;     // --capture; empty when not given
  std::string captureFrames = "last";
  bool captureFramesGiven = false;
  bool squarePixels = false;
  // The window.
  int windowScale = 0;        // --scale; 0: as large as fits the desktop
  bool fullscreen = false;
  bool windowSquarePixels = false; // --square-pixels
  bool wholeScale = false;    // --whole-scale
  bool noPace = false;
  int threads = 0; // --threads; 0: the machine's cores
};

struct HOSTOPTIONSPEC {
  const char* name;      // with the leading "--"
  const char* valueName; // null for an option without a value
  const char* help;
  // Applies the option; false (with a message in error) refuses its value.
  bool (*apply)(HOSTOPTIONS& options, const char* value, std::string& error);
};

const std::vector<HOSTOPTIONSPEC>& HostOptionTable();

struct HOSTPARSERESULT {
  bool ok = true;
  std::string error;                 // why parsing failed
  std::vector<std::string> programArgs; // the program name and its own arguments
};

// Takes the host options from the front of argv (up to the first argument
// that does not start with "--", or a lone "--", which is dropped).
HOSTPARSERESULT ParseHostOptions(int argc, const char* const argv[], HOSTOPTIONS& options);

// True when a run is scripted (key script, Escape after N frames, captures):
// such runs are always headless, so that they repeat exactly.
bool IsScriptedRun(const HOSTOPTIONS& options);

// Checks the options against each other; false with a message.
bool CheckHostOptions(const HOSTOPTIONS& options, std::string& error);

// The usage text of --help.
std::string HostUsage(const char* programName);
// The host options part of it, for other programs run on the host.
std::string HostOptionsHelp();
