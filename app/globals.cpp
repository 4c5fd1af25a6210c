// The system's global objects, defined in one translation unit so that their
// order of construction is the one the system relies on (reverse at exit):
//   1 DPMITOOL, 2 ERRORHANDLER, 3 FILESYSTEM, 4 GRAFIX, 5 INPUT, 6 SOUND.
// Classes that do not exist yet keep their place in the order below.
#include "graphics/grafix.h"
#include "platform/globals.h"

// 1: DPMITOOL (DOS extender services) comes with the emulated PC.
ERRORHANDLER errorHandler;  // 2
FILESYSTEM fileSystem;      // 3
GRAFIX grafix;              // 4
// 5: INPUT (keyboard state) comes with the keyboard.
SOUND sound;                // 6
