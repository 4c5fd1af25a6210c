// Runs a program on the host its options choose: the window, which takes
// the main thread and runs the program on a thread of its own, or the
// headless screen (asked for, or any scripted run).
#pragma once

#include <string>
#include <vector>

#include "host/hostoptions.h"

using HOSTPROGRAM = int (*)(int argc, const char* const argv[]);

struct HOSTPROGRAMINFO {
  HOSTPROGRAM program = nullptr;
  // The run shows no frames (the renderer's benchmark): --frames then ends
  // each wait for Escape after the time that many frames take at 70 Hz.
  bool showsNoFrames = false;
};

// The program's exit status, or 1 when a capture failed, or 2 when the key
// script cannot be read (with a message on standard error). Call it from
// the main thread. Standard output is made line-buffered, and SIGINT,
// SIGTERM and SIGHUP press Escape for the program (host/stopsignals.h).
int RunOnHost(const HOSTOPTIONS& options, const HOSTPROGRAMINFO& info, const std::vector<std::string>& args,
              const char* hostName);
int RunOnHost(const HOSTOPTIONS& options, HOSTPROGRAM program, const std::vector<std::string>& args,
              const char* hostName);
