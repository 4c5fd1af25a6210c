// G3DMATERIAL: how the rasterizer fills a triangle: its flat colour, its
// texture and whether it is blended through the blend table.
#pragma once

#include "platform/myobject.h"

class ANIMIMAGE;

constexpr int G3D_MATERIAL_NAME_SIZE = 32;    // terminator included
constexpr int G3D_MATERIAL_TRANSPARENT = 0x4; // drawn through the blend table
constexpr int G3D_MAX_BLEND_LEVEL = 9;        // highest level the keyboard selects

class G3DMATERIAL : public MYOBJECT {
public:
  G3DMATERIAL() = default;
  G3DMATERIAL(const G3DMATERIAL&) = delete;
  G3DMATERIAL& operator=(const G3DMATERIAL&) = delete;
  ~G3DMATERIAL() override = default;

  // Copies at most 31 characters and the terminator.
  void SetName(const char* text);
  const char* GetName() const { return name; }
  void SetID(int value) { id = value; }
  int GetID() const { return id; }
  void SetTexture(ANIMIMAGE* image) { texture = image; }
  ANIMIMAGE* GetTexture() const { return texture; }
  void SetColor(int value) { color = value; }
  int GetColor() const { return color; }
  void SetFlags(int value) { flags = value; }
  int GetFlags() const { return flags; }
  int IsTransparent() const { return (flags & G3D_MATERIAL_TRANSPARENT) != 0; }
  void SetBlendLevel(int value) { blendLevel = value; }
  int GetBlendLevel() const { return blendLevel; }

  char name[G3D_MATERIAL_NAME_SIZE] = {};
  int id = 0;
  ANIMIMAGE* texture = nullptr; // not owned
  int color = 0;
  int flags = 0;
  int blendLevel = 0; // row of the blend table
};
