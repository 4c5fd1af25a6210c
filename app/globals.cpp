// The system's global objects, defined in one translation unit so that their
// order of construction is the one the system relies on (reverse at exit):
//   1 DPMITOOL, 2 ERRORHANDLER, 3 FILESYSTEM, 4 GRAFIX, 5 INPUT, 6 SOUND.
#include "platform/globals.h"
#include "graphics/grafix.h"

// The emulated PC itself (ThePC) is created by DPMITOOL's constructor and so
// outlives every object here, including INPUT, whose destructor restores the
// keyboard vector.
DPMITOOL dpmiTool;         // 1
ERRORHANDLER errorHandler; // 2
FILESYSTEM fileSystem;     // 3
GRAFIX grafix;             // 4
INPUT keyboardInput;       // 5
SOUND sound;               // 6
