// The program's entry point below the host: command line, banner, scene
// configuration, then the renderer. Returns the exit status: 0 after a normal
// run, 1 after a failure (each failure prints its own message first).
#pragma once

int CorvandelMain(int argc, const char* const argv[]);

// Set when "/b" asks for the benchmark of the two drawing paths.
extern int benchmarkMode;

// Threads that draw each frame; 0 (the default) for the machine's cores. The
// host sets it from --threads before the program runs.
extern int renderThreads;
