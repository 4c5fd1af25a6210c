// --sample NAME: finds the sample scenes beside the program (installed in
// PREFIX/share/corvandel, or the build folder's samples/) and prepares a run
// of one of them.
#pragma once

#include <string>
#include <vector>

#include "host/hostoptions.h"

// The folder of sample scenes for the program in programFolder, or "" when
// there is none.
std::string FindSampleFolder(const std::string& programFolder);

// The scenes in folder (the NAME of every NAME.cfg), sorted.
std::vector<std::string> SampleNames(const std::string& folder);

// Prepares the run of options.sample: NAME.cfg becomes the configuration file
// (the first of programArgs after the program name), the key script, capture
// and screenshot paths are made absolute, and the process moves into the
// sample folder, where the scene's files are found. False with a message.
bool EnterSample(HOSTOPTIONS& options, std::vector<std::string>& programArgs, std::string& error);
