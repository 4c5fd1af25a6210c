// main: takes the host options off the command line, then runs the program.
#include <cstdio>
#include <string>

#include "app/corvandel.h"
#include "host/hostoptions.h"
#include "host/hostrun.h"

int main(int argc, char* argv[]) {
  HOSTOPTIONS options;
  HOSTPARSERESULT parsed = ParseHostOptions(argc, argv, options);
  const char* programName = "corvandel";
  if (!parsed.ok) {
    std::fprintf(stderr, "%s: %s (see --help)\n", programName, parsed.error.c_str());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(HostUsage(programName).c_str(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("corvandel 2.0\n");
    return 0;
  }
  renderThreads = options.threads;
  return RunOnHost(options, &CorvandelMain, parsed.programArgs, programName);
}
