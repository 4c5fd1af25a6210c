// The command-line store: every argument after the program name, each
// followed by one blank, in one 256-character buffer.
#pragma once

constexpr int ARG_BUFFER_SIZE = 256; // the whole store, zero beyond the text
constexpr int ARG_SIZE = 128;        // one argument buffer, terminator included

// Fills the store from the entry point's count and vector. Text that does not
// fit the store is cut off; the store always ends in a zero byte.
void ProcessArgs(int argc, const char* const argv[]);
// The same from one command-line text (hosts that pass a single string).
void PrepareArg(const char* commandLine);
int GetNumArgs();
// Copies argument index (0 is the first after the program name) into the
// ARG_SIZE-byte buffer, terminated and cut to fit; empty outside the range.
void GetArg(int index, char* buffer);
// 1 when "/b" is the second of exactly two arguments.
int IsBenchmarkSwitch();
