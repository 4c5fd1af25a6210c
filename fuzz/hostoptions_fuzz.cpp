// Fuzz target of the host options: the input is a command line, its words
// separated by NUL bytes (the first byte says whether the program has long
// options of its own). Parsing keeps the program's name and never invents an
// argument; the checks, the capture name and the frame list then take
// whatever the options hold.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/inputfile.h"
#include "host/capturefile.h"
#include "host/framelist.h"
#include "host/hostoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const bool keepOtherLongOptions = (data[0] & 1) != 0;
  std::vector<std::string> words = {"program"};
  std::string word;
  for (size_t i = 1; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty() && words.size() < 64)
    words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words)
    argv.push_back(w.c_str());
  argv.push_back(nullptr);

  HOSTOPTIONS options;
  HOSTPARSERESULT result =
      ParseHostOptions(static_cast<int>(words.size()), argv.data(), options, keepOtherLongOptions);
  Require(result.ok == result.error.empty(), "a failure without a reason, or a reason without a failure");
  if (!result.ok)
    return 0;
  Require(!result.programArgs.empty() && result.programArgs[0] == "program", "the program's name was lost");
  Require(result.programArgs.size() <= words.size(), "arguments were invented");
  std::string error;
  CheckHostOptions(options, error);
  CheckNoRendererOptions(options, error);
  IsScriptedRun(options);
  bool numbered = false;
  if (!options.capture.empty() && CheckCapturePattern(options.capture, numbered, error))
    CaptureFileName(options.capture, 1234567);
  FRAMELIST frames;
  frames.Parse(options.captureFrames, error);
  return 0;
}
