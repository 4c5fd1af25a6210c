// The system's global objects. They are defined together in one translation
// unit (app/globals.cpp), which fixes their order of construction:
//   1 DPMITOOL, 2 ERRORHANDLER, 3 FILESYSTEM, 4 GRAFIX, 5 INPUT, 6 SOUND;
// destruction runs in the reverse order. Every program links that unit.
#pragma once

#include "platform/dpmitool.h"
#include "platform/errorhandler.h"
#include "platform/filesystem.h"
#include "platform/input.h"
#include "platform/sound.h"

extern DPMITOOL dpmiTool;
extern ERRORHANDLER errorHandler;
extern FILESYSTEM fileSystem;
extern INPUT keyboardInput;
extern SOUND sound;
