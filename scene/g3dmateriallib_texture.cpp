// G3DMATERIALLIB::LoadTexture: a still picture or a FLIC animation made into
// a 256 x 256 texture of the display palette's indices.
#include <memory>
#include <new>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "platform/globals.h"
#include "scene/g3dmateriallib.h"

namespace {

// A match table from the file's palette onto the system palette, or null
// when there is no system palette or the two are the same.
std::unique_ptr<COLORTABLE> MatchTable(const RGBPALETTE* systemPalette, const RGBPALETTE* filePalette) {
  if (systemPalette == nullptr || filePalette == nullptr || systemPalette->IsIdentical(filePalette))
    return nullptr;
  std::unique_ptr<COLORTABLE> table(new (std::nothrow) COLORTABLE);
  if (table == nullptr)
    return nullptr;
  table->CopyPalette(systemPalette);
  if (!table->CreateMatchTable(filePalette))
    return nullptr;
  return table;
}

int LoadStill(ANIMIMAGE* texture, const char* fileName, const RGBPALETTE* systemPalette) {
  RGBPALETTE filePalette;
  if (!grafix.LoadImage(fileName, texture, &filePalette))
    return 0;
  std::unique_ptr<COLORTABLE> match = MatchTable(systemPalette, &filePalette);
  // A palette that differs but cannot be matched would leave the picture in
  // the wrong colours.
  if (match == nullptr && systemPalette != nullptr && !systemPalette->IsIdentical(filePalette))
    return 0;
  grafix.AdjustImageSize(texture, G3D_TEXTURE_SIZE, G3D_TEXTURE_SIZE);
  if (texture->GetWidth() != G3D_TEXTURE_SIZE || texture->GetHeight() != G3D_TEXTURE_SIZE)
    return 0;
  if (match != nullptr)
    grafix.ConvertImage(texture, match.get());
  return 1;
}

int LoadFlic(ANIMIMAGE* texture, const char* fileName, RGBPALETTE* systemPalette) {
  std::unique_ptr<FLICFILE> flic(new (std::nothrow) FLICFILE);
  if (flic == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (!flic->Load(fileName))
    return 0;
  flic->GetFirstPalette();
  RGBPALETTE* flicPalette = flic->GetPalette();
  if (systemPalette != nullptr && flicPalette != nullptr && !systemPalette->IsIdentical(flicPalette) &&
      !flic->Convert(systemPalette))
    return 0;
  const int frames = flic->GetNumFrames();
  const int width = flic->GetImageWidth();
  const int height = flic->GetImageHeight();
  if (!flic->SetFrame(0) || !texture->CreateBaseImage() || !texture->CreateFrames(frames))
    return 0;
  grafix.SetScaleFactor(G3D_TEXTURE_SIZE, width, G3D_TEXTURE_SIZE, height);
  int result = 1;
  for (int i = 0; i < frames && result; ++i) {
    // A frame that cannot be decoded would be recorded half drawn, and the
    // animation cannot step past it.
    if (!flic->PlayFrame(1)) {
      result = 0;
      break;
    }
    grafix.ScaleImage(flic->GetImage(), 0, 0, width, height, texture, 0, 0);
    texture->RecordFrame(i, texture, 0, 0);
  }
  grafix.SetScaleFactor(1, 1, 1, 1);
  return result;
}

} // namespace

int G3DMATERIALLIB::LoadTexture(int index, const char* fileName, int type, RGBPALETTE* systemPalette) {
  if (index < 0 || index >= numTextures || textures == nullptr || textures[index] == nullptr)
    return 0;
  ANIMIMAGE* texture = textures[index];
  if (!texture->Create(IMAGE_FORMAT_8BIT, G3D_TEXTURE_SIZE, G3D_TEXTURE_SIZE))
    return 0;
  if (fileName == nullptr)
    return 0;
  switch (type) {
  case G3D_TEXTURE_STILL:
    return LoadStill(texture, fileName, systemPalette);
  case G3D_TEXTURE_FLIC:
    return LoadFlic(texture, fileName, systemPalette);
  default:
    return 0;
  }
}
