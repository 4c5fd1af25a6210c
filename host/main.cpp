// main: takes the host options off the command line, then runs the program.
#include <cstdio>
#include <string>

#include "app/configcheck.h"
#include "app/corvandel.h"
#include "host/hostoptions.h"
#include "host/hostrun.h"
#include "host/samplescene.h"
#include "platform/version.h"

int main(int argc, char* argv[]) {
  HOSTOPTIONS options;
  HOSTPARSERESULT parsed = ParseHostOptions(argc, argv, options);
  const char* programName = "corvandel";
  if (!parsed.ok) {
    std::fprintf(stderr, "%s: %s (see --help)\n", programName, parsed.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HostUsage(programName).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("corvandel %s\n", CORV_VERSION);
    return 0;
  }
  renderThreads = options.threads;
  if (!options.check.empty()) {
    // Only the warnings: the scene is neither echoed nor built.
    const std::vector<std::string> warnings = CheckConfigFile(options.check);
    for (const std::string& w : warnings)
      std::fprintf(stderr, "%s\n", w.c_str());
    return warnings.empty() ? 0 : 1;
  }
  if (!options.sample.empty()) {
    std::string error;
    if (!EnterSample(options, parsed.programArgs, error)) {
      std::fprintf(stderr, "%s: --sample: %s\n", programName, error.c_str());
      return 2;
    }
  }
  HOSTPROGRAMINFO info;
  info.program = &CorvandelMain;
  // The program's own rule: "/b" as the second of exactly two arguments is
  // the benchmark, which shows no frames.
  info.showsNoFrames = parsed.programArgs.size() == 3 && parsed.programArgs[2] == "/b";
  return RunOnHost(options, info, parsed.programArgs, programName);
}
