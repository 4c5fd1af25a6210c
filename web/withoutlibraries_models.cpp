// What the web build has instead of the model reader built on the desktop's
// model library: the model dispatch reads the system's four formats as it
// always did, and the reader of other programs' models refuses with a reason.
#include <string>

#include "modelio/g3dassimptool.h"

bool G3DASSIMPTOOL::IsModelName(const char*) {
  return false;
}

int G3DASSIMPTOOL::LoadFile(const char* fileName, LINKEDLIST*, int, double) {
  error = std::string(fileName != nullptr ? fileName : "") +
          ": models of other programs are not read in the web build";
  return 0;
}
