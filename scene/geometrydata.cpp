// GEOMETRYDATA: building and releasing the mesh arrays. Allocation failures
// are reported, never left as missing arrays behind a non-zero count.
#include "scene/geometrydata.h"

#include "platform/globals.h"
#include "platform/largearray.h"

namespace {

template <typename T> T* AllocateZeroed(int count) {
  return LARGEARRAY::New<T>(static_cast<size_t>(count));
}

template <typename T> void Free(T*& array) {
  LARGEARRAY::Delete(array);
}

// A count a mesh can have; records the failure otherwise.
bool AcceptCount(int count) {
  // Both ends pass: 0 and 16777216 are accepted, -1 and 16777217 are not. Negative counts must
  // stop here, because AllocateZeroed casts to size_t, which would turn -1 into an enormous size.
  if (count >= 0 && count <= GEOMETRY_MAX_COUNT)
    return true;
  errorHandler.SetError(ERROR_MEMORY);
  return false;
}

} // namespace

GEOMETRYDATA::~GEOMETRYDATA() {
  DestroyPoints();
  DestroyPolys();
}

int GEOMETRYDATA::CreatePoints(int count) {
  // The old arrays go before the count is checked, so a refused count leaves an empty mesh, not
  // the former one.
  DestroyPoints();
  if (!AcceptCount(count))
    return 0;
  if (count == 0)
    return 1;
  pointVisible = AllocateZeroed<uint8_t>(count);
  localPoints = AllocateZeroed<FLPVECTOR>(count);
  cameraPoints = AllocateZeroed<G3DCAMERAPOINT>(count);
  screenPoints = AllocateZeroed<G3DSCREENPOINT>(count);
  localNormals = AllocateZeroed<FLPPOINT>(count);
  // One test covers all five attempts; DestroyPoints then releases whichever arrays were obtained.
  if (pointVisible == nullptr || localPoints == nullptr || cameraPoints == nullptr ||
      screenPoints == nullptr || localNormals == nullptr) {
    DestroyPoints();
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  // Set last, so a non-zero numPoints means that every array above exists.
  numPoints = count;
  return 1;
}

int GEOMETRYDATA::CreatePolys(int count) {
  DestroyPolys();
  if (!AcceptCount(count))
    return 0;
  // An empty mesh is a success with null arrays, so a return of 1 alone does not promise that
  // polys can be read.
  if (count == 0)
    return 1;
  polys = AllocateZeroed<G3DPOLY>(count);
  polyLocalNormals = AllocateZeroed<FLPPOINT>(count);
  polyFacing = AllocateZeroed<uint8_t>(count);
  polyFirstCorner = AllocateZeroed<int>(count);
  if (polys == nullptr || polyLocalNormals == nullptr || polyFacing == nullptr ||
      polyFirstCorner == nullptr) {
    DestroyPolys();
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  numPolys = count;
  return 1;
}

int GEOMETRYDATA::CreateShares() {
  // The size comes from numPoints, so CreatePoints has to run first; counts from an earlier call
  // are dropped, not kept.
  ReleaseShares();
  if (numPoints == 0)
    return 1;
  pointShare = AllocateZeroed<int>(numPoints);
  if (pointShare == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  return 1;
}

void GEOMETRYDATA::ReleaseShares() {
  Free(pointShare);
}

void GEOMETRYDATA::DestroyPoints() {
  // pointShare is sized by numPoints and must not outlive the points it counts.
  ReleaseShares();
  Free(pointVisible);
  Free(localPoints);
  Free(cameraPoints);
  Free(screenPoints);
  Free(localNormals);
  numPoints = 0;
}

void GEOMETRYDATA::DestroyPolys() {
  Free(polys);
  Free(polyLocalNormals);
  Free(polyFacing);
  Free(polyFirstCorner);
  numPolys = 0;
}

// The new owner must copy the pointers before this call, since nothing here keeps them. Afterwards
// the destructor finds only null arrays. A new array field needs a line here as well as in its
// Destroy method.
void GEOMETRYDATA::Forget() {
  numPoints = 0;
  numPolys = 0;
  pointShare = nullptr;
  pointVisible = nullptr;
  polys = nullptr;
  localPoints = nullptr;
  cameraPoints = nullptr;
  screenPoints = nullptr;
  localNormals = nullptr;
  polyLocalNormals = nullptr;
  polyFacing = nullptr;
  polyFirstCorner = nullptr;
}
