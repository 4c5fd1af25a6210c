// G3DMATERIALLIB: owns the materials and the textures of the scene.
#pragma once

#include "platform/myobject.h"

class ANIMIMAGE;
class G3DMATERIAL;
class RGBPALETTE;

// Texture types LoadTexture reads.
constexpr int G3D_TEXTURE_STILL = 1; // a BMP, PCX or GIF picture
constexpr int G3D_TEXTURE_FLIC = 2;  // a FLI or FLC animation, one recorded frame per frame
// The fixed size of every texture, in pixels a side.
constexpr int G3D_TEXTURE_SIZE = 256;

class G3DMATERIALLIB : public MYOBJECT {
public:
  G3DMATERIALLIB() = default;
  G3DMATERIALLIB(const G3DMATERIALLIB&) = delete;
  G3DMATERIALLIB& operator=(const G3DMATERIALLIB&) = delete;
  ~G3DMATERIALLIB() override;

  // Replaces the materials by count default ones. 1 on success; 0, with no
  // materials at all, when count is negative or memory runs out.
  int CreateMaterials(int count);
  void DestroyMaterials();
  // The same for the textures (empty animated images).
  int CreateTextures(int count);
  void DestroyTextures();

  // Fills texture index from a picture or an animation, brought to 256 x 256
  // and to the system palette when one is given (nothing is remapped for a
  // null palette or the file's own). 1 when loaded; 0 for an index outside
  // the textures, another type (without opening the file), a file that does
  // not load or an animation frame that does not decode. Defined with the
  // rendering system, since it reads image files.
  int LoadTexture(int index, const char* fileName, int type, RGBPALETTE* systemPalette);

  int GetNumMaterials() const { return numMaterials; }
  int GetNumTextures() const { return numTextures; }
  // Null outside 0 to count - 1.
  G3DMATERIAL* GetMaterial(int index) const;
  ANIMIMAGE* GetTexture(int index) const;
  // The first material with that exact name, or null.
  G3DMATERIAL* FindMaterialByName(const char* text) const;
  G3DMATERIAL* FindMaterialByID(int value) const;

  int numMaterials = 0;
  G3DMATERIAL** materials = nullptr;
  int numTextures = 0;
  ANIMIMAGE** textures = nullptr;
};
