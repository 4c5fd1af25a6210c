// G3DMATERIALLIB: owns the materials and the textures of the scene.
#pragma once

#include "platform/myobject.h"

class ANIMIMAGE;
class G3DMATERIAL;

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
