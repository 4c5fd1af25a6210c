// GRAFIX image file dispatch: the file type by its first bytes, and loading
// and saving through the matching image file tool.
#include <cstring>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "imageio/imagefiletool.h"
#include "platform/filereplace.h"
#include "platform/globals.h"

int GRAFIX::GetImageFileType(FILE* file) {
  uint8_t bytes[6] = {};
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 1) && bytes[0] == 0x0A)
    return IMAGEFILE_PCX;
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 2) && std::memcmp(bytes, "BM", 2) == 0)
    return IMAGEFILE_BMP;
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 3) && std::memcmp(bytes, "GIF", 3) == 0 &&
      fileSystem.Read(file, bytes + 3, 3) &&
      (std::memcmp(bytes + 3, "87a", 3) == 0 || std::memcmp(bytes + 3, "89a", 3) == 0))
    return IMAGEFILE_GIF;
  return IMAGEFILE_UNKNOWN;
}

int GRAFIX::LoadImage(const char* fileName, IMAGE* image, RGBPALETTE* palette) {
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr) {
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  IMAGEFILETOOL* tool = IMAGEFILETOOL::Create(GetImageFileType(file), file);
  if (tool == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    fileSystem.Close(file);
    return 0;
  }
  int result = tool->LoadImage(image, palette);
  if (!result)
    errorHandler.SetError(ERROR_INVALID);
  fileSystem.Close(file);
  delete tool;
  return result;
}

int GRAFIX::SaveImage(const char* fileName, IMAGE* image, int type, int x, int y, int w, int h,
                      RGBPALETTE* palette) {
  // Written beside the target and put in its place when complete: a failed
  // save leaves the old file as it was.
  FILEREPLACE replace(fileName != nullptr ? fileName : "");
  FILE* file = replace.Open();
  if (file == nullptr)
    return 0;
  IMAGEFILETOOL* tool = IMAGEFILETOOL::Create(type, file);
  if (tool == nullptr || image == nullptr || !ClipRect(image->GetViewPort(), x, y, w, h)) {
    delete tool;
    return 0;
  }
  int result = tool->SaveImage(image, x, y, w, h, palette);
  delete tool;
  return result != 0 && replace.Commit();
}
