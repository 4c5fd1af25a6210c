// G3DSYSTEM: model file detection and the dispatch to the model readers and
// the writer. Files of today's formats, known by their extension, go to the
// importer after the system's own formats have had their say.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dasctool.h"
#include "modelio/g3dassimptool.h"
#include "modelio/g3dgemtool.h"
#include "modelio/g3dgeotool.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "scene/g3dsystem.h"

namespace {

// The tool for a type, or null for an unknown one (or no memory).
G3DFILETOOL* CreateFileTool(int type) {
  switch (type) {
  case G3D_FILE_ASC:
    return new (std::nothrow) G3DASCTOOL;
  case G3D_FILE_3DS:
    return new (std::nothrow) G3D3DSTOOL;
  case G3D_FILE_GEO:
    return new (std::nothrow) G3DGEOTOOL;
  case G3D_FILE_GEM:
    return new (std::nothrow) G3DGEMTOOL;
  default:
    return nullptr;
  }
}

// Reads count bytes from the start of the file; 0 when they are not there.
int ReadStart(FILE* file, char* bytes, size_t count) {
  if (fileSystem.Seek(file, 0, 0) != 0)
    return 0;
  return fileSystem.Read(file, bytes, count);
}

} // namespace

int G3DSYSTEM::Get3DFileType(FILE* file) {
  char bytes[7];
  if (file == nullptr || !ReadStart(file, bytes, 2))
    return G3D_FILE_UNKNOWN;
  if (static_cast<unsigned char>(bytes[0]) == 0x4D && static_cast<unsigned char>(bytes[1]) == 0x4D)
    return G3D_FILE_3DS;
  if (!ReadStart(file, bytes, 7))
    return G3D_FILE_UNKNOWN;
  if (std::memcmp(bytes, "Ambient", 7) == 0)
    return G3D_FILE_ASC;
  if (!ReadStart(file, bytes, 4))
    return G3D_FILE_UNKNOWN;
  if (std::memcmp(bytes, "3DG1", 4) == 0)
    return G3D_FILE_GEO;
  return G3D_FILE_GEM;
}

int G3DSYSTEM::Load3DFile(const char* fileName, LINKEDLIST* list, int clockwise, double scale) {
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr) {
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  int type = Get3DFileType(file);
  fileSystem.Seek(file, 0, 0);
  int result = 0;
  // GEM is what the detection says of every file it does not know.
  if (type == G3D_FILE_GEM && G3DASSIMPTOOL::IsModelName(fileName)) {
    fileSystem.Close(file);
    G3DASSIMPTOOL importer;
    result = importer.LoadFile(fileName, list, clockwise, scale);
    if (!result)
      std::fprintf(stderr, "%s: %s\n", fileName, importer.GetError().c_str());
    return result;
  }
  if (G3DFILETOOL* tool = CreateFileTool(type)) {
    result = tool->Load(file, list, clockwise, scale);
    delete tool;
  }
  fileSystem.Close(file);
  return result;
}

int G3DSYSTEM::Save3DFile(const char* fileName, LINKEDLIST* list, int flag, double scale, int format) {
  std::unique_ptr<G3DFILETOOL> tool(CreateFileTool(format));
  if (fileName == nullptr || tool == nullptr) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  // Written beside the target and put in its place when complete.
  FILEREPLACE replace(fileName);
  FILE* file = replace.Open();
  if (file == nullptr) {
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  int result = tool->Save(file, list, flag, scale);
  if (result && !replace.Commit()) {
    errorHandler.SetError(ERROR_FILE);
    result = 0;
  }
  return result;
}
