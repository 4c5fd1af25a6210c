// GRAFIX image file dispatch: the file type by its first bytes, and loading
// and saving through the matching image file tool. Pictures none of the
// three tools takes (PNG, JPEG, 24- and 32-bit BMP) are decoded in true
// colour and reduced to 256 colours.
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/colorreducer.h"
#include "imageio/imagefiletool.h"
#include "imageio/truecolorimage.h"
#include "platform/filereplace.h"
#include "platform/globals.h"

int GRAFIX::GetImageFileType(FILE* file) {
  uint8_t bytes[6] = {};
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 1) && bytes[0] == 0x0A)
    return IMAGEFILE_PCX;
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 2) && std::memcmp(bytes, "BM", 2) == 0)
    return IMAGEFILE_BMP;
  if (fileSystem.Seek(file, 0, 0) == 0 && fileSystem.Read(file, bytes, 3) &&
      std::memcmp(bytes, "GIF", 3) == 0 && fileSystem.Read(file, bytes + 3, 3) &&
      (std::memcmp(bytes + 3, "87a", 3) == 0 || std::memcmp(bytes + 3, "89a", 3) == 0))
    return IMAGEFILE_GIF;
  return IMAGEFILE_UNKNOWN;
}

namespace {

// The picture as a true-colour file, reduced to 256 colours; the reason of a
// failure goes to standard error, as the caller's own message says only
// that the picture did not load.
int LoadTrueColor(FILE* file, const char* fileName, IMAGE* image, RGBPALETTE* palette) {
  TRUECOLORIMAGE picture;
  std::string error;
  if (picture.Load(file) && COLORREDUCER::Reduce(picture, PALETTE_ENTRIES, false, image, palette, &error))
    return 1;
  std::fprintf(stderr, "%s: %s\n", fileName, error.empty() ? picture.GetError().c_str() : error.c_str());
  errorHandler.SetError(ERROR_INVALID);
  return 0;
}

} // namespace

int GRAFIX::LoadImage(const char* fileName, IMAGE* image, RGBPALETTE* palette) {
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr) {
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  const int type = GetImageFileType(file);
  // The BMP tool keeps refusing the bit depths it does not read; the
  // true-colour path takes them after it.
  const TRUECOLORKIND trueColor =
      type == IMAGEFILE_UNKNOWN || type == IMAGEFILE_BMP ? TRUECOLORIMAGE::Detect(file) : TRUECOLORKIND::NONE;
  if (type == IMAGEFILE_UNKNOWN && trueColor != TRUECOLORKIND::NONE) {
    int result = LoadTrueColor(file, fileName, image, palette);
    fileSystem.Close(file);
    return result;
  }
  IMAGEFILETOOL* tool = IMAGEFILETOOL::Create(type, file);
  if (tool == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    fileSystem.Close(file);
    return 0;
  }
  int result = tool->LoadImage(image, palette);
  if (!result)
    errorHandler.SetError(ERROR_INVALID);
  if (!result && trueColor == TRUECOLORKIND::BMP)
    result = LoadTrueColor(file, fileName, image, palette);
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
