// Runs a program on the host its options choose. Today that is the headless
// screen; the window host will take the main thread and run the program on
// a thread of its own.
#pragma once

#include <string>
#include <vector>

#include "host/hostoptions.h"

using HOSTPROGRAM = int (*)(int argc, const char* const argv[]);

// The program's exit status, or 1 when a capture failed, or 2 when the key
// script cannot be read (with a message on standard error).
int RunOnHost(const HOSTOPTIONS& options, HOSTPROGRAM program, const std::vector<std::string>& args,
              const char* hostName);
