// HOSTOPTIONS: options of the modern host, given as long "--" options
// anywhere on the command line and taken out before the program sees its own
// arguments. One table (HostOptionTable) drives both the parsing and --help;
// each field is named after its option.
#pragma once

#include <string>
#include <vector>

struct HOSTOPTIONS {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string keys;      // the key script (host/keyscript.h); empty when not given
  long long frames = -1; // -1 when not given
  std::string capture;   // the capture name; empty when not given
  std::string captureFrames = "last";
  bool captureFramesGiven = false;
  bool captureSquare = false;
  // The window.
  int scale = 0; // 0: as large as fits the desktop
  bool fullscreen = false;
  bool squarePixels = false;
  bool wholeScale = false;
  bool noPace = false;
  // Recording.
  std::string recordKeys;   // --record-keys; empty when not given
  std::string captureVideo; // --capture-video; empty when not given
  int videoStep = 1;        // --video-step
  bool videoStepGiven = false;
  int threads = 0; // --threads; 0: the machine's cores
  // The renderer's own.
  std::string check;  // the scene file to check; empty when not given
  std::string sample; // the sample scene to run; empty when not given
  // Where F12 saves: a --sample run moves into the sample folder, so it keeps
  // the folder the user started in.
  std::string screenshotFolder = ".";
};

struct HOSTOPTIONSPEC {
  const char* name;      // with the leading "--"
  const char* valueName; // null for an option without a value
  const char* help;
  // Applies the option; false (with a message in error) refuses its value.
  bool (*apply)(HOSTOPTIONS& options, const char* value, std::string& error);
  bool rendererOnly = false; // only the renderer takes it (and lists it in --help)
};

const std::vector<HOSTOPTIONSPEC>& HostOptionTable();

struct HOSTPARSERESULT {
  bool ok = true;
  std::string error;                    // why parsing failed
  std::vector<std::string> programArgs; // the program name and its own arguments
};

// Takes the host options out of argv wherever they stand, as GNU tools take
// theirs: "--name value" or "--name=value". A lone "--" is dropped and ends
// them: every argument after it is the program's. Other arguments keep their
// order. A "--" word that is not in the table is refused, unless the program
// has long options of its own (keepOtherLongOptions), which then get it.
HOSTPARSERESULT ParseHostOptions(int argc, const char* const argv[], HOSTOPTIONS& options,
                                 bool keepOtherLongOptions = false);

// True when a run is scripted (key script, Escape after N frames, captures):
// such runs are always headless, so that they repeat exactly.
bool IsScriptedRun(const HOSTOPTIONS& options);

// Checks the options against each other; false with a message.
bool CheckHostOptions(const HOSTOPTIONS& options, std::string& error);

// The usage text of --help.
std::string HostUsage(const char* programName);
// The host options part of it, for other programs run on the host.
// The table's lines, then the key scripts, the window and how runs end.
std::string HostOptionsHelp(bool withRendererOptions = false);
// The other programs refuse the renderer's own options; false with a message.
bool CheckNoRendererOptions(const HOSTOPTIONS& options, std::string& error);
