// G3DMATERIALLIB: creating, releasing and finding materials and textures.
#include "scene/g3dmateriallib.h"

#include <cstring>
#include <new>

#include "graphics/animimage.h"
#include "platform/globals.h"
#include "scene/g3dmaterial.h"

namespace {

// Two template helpers build and free arrays of owned pointers, and the material and texture
// methods are thin calls to them on their own array and count. Creation first frees what is there,
// so pointers returned earlier by the getters or finders go stale whenever that kind is created or
// destroyed again. The count covers just the elements that exist, which lets lookups and
// destruction walk the array without null tests.
template <typename T> void DestroyAll(T**& array, int& count) {
  if (array != nullptr)
    for (int i = 0; i < count; ++i)
      delete array[i];
  delete[] array;
  array = nullptr;
  count = 0;
}

// count default objects, or nothing at all when memory runs out.
template <typename T> int CreateAll(T**& array, int& count, int wanted) {
  DestroyAll(array, count);
  if (wanted < 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  // Zero wanted still allocates an empty, non-null array and succeeds with a count of 0.
  array = new (std::nothrow) T*[static_cast<size_t>(wanted)]();
  if (array == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  // The caller's count is the loop variable, so after a failure it equals the number already
  // built: if index 3 fails, DestroyAll deletes 0 to 2.
  for (count = 0; count < wanted; ++count) {
    array[count] = new (std::nothrow) T;
    if (array[count] == nullptr) {
      DestroyAll(array, count);
      errorHandler.SetError(ERROR_MEMORY);
      return 0;
    }
  }
  return 1;
}

} // namespace

G3DMATERIALLIB::~G3DMATERIALLIB() {
  DestroyMaterials();
  DestroyTextures();
}

int G3DMATERIALLIB::CreateMaterials(int count) {
  return CreateAll(materials, numMaterials, count);
}

void G3DMATERIALLIB::DestroyMaterials() {
  DestroyAll(materials, numMaterials);
}

int G3DMATERIALLIB::CreateTextures(int count) {
  return CreateAll(textures, numTextures, count);
}

void G3DMATERIALLIB::DestroyTextures() {
  DestroyAll(textures, numTextures);
}

G3DMATERIAL* G3DMATERIALLIB::GetMaterial(int index) const {
  if (index < 0 || index >= numMaterials)
    return nullptr;
  return materials[index];
}

ANIMIMAGE* G3DMATERIALLIB::GetTexture(int index) const {
  if (index < 0 || index >= numTextures)
    return nullptr;
  return textures[index];
}

G3DMATERIAL* G3DMATERIALLIB::FindMaterialByName(const char* text) const {
  if (text == nullptr)
    return nullptr;
  for (int i = 0; i < numMaterials; ++i)
    if (std::strcmp(materials[i]->GetName(), text) == 0)
      return materials[i];
  return nullptr;
}

// Of several materials sharing an ID, the one with the lowest index wins.
G3DMATERIAL* G3DMATERIALLIB::FindMaterialByID(int value) const {
  for (int i = 0; i < numMaterials; ++i)
    if (materials[i]->GetID() == value)
      return materials[i];
  return nullptr;
}
