// G3DPOLYGONLIST: growing records and fan triangulation.
#include "modelio/g3dpolygonlist.h"

#include <climits>
#include <cstring>
#include <new>

#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"

namespace {

// Makes room for one more entry, doubling; 0 when memory runs out.
int Grow(int*& array, int used, int& room) {
  if (used < room)
    return 1;
  // Doubling a larger room would overflow int.
  if (room > INT_MAX / 2) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  int newRoom = room == 0 ? 64 : room * 2;
  // The old array is released only after the copy, so a failed allocation leaves the records
  // intact.
  int* bigger = new (std::nothrow) int[static_cast<size_t>(newRoom)];
  if (bigger == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (used > 0)
    std::memcpy(bigger, array, static_cast<size_t>(used) * sizeof(int));
  delete[] array;
  array = bigger;
  room = newRoom;
  return 1;
}

} // namespace

G3DPOLYGONLIST::~G3DPOLYGONLIST() {
  Destroy();
}

void G3DPOLYGONLIST::Destroy() {
  delete[] counts;
  delete[] indices;
  counts = nullptr;
  indices = nullptr;
  // With counts and rooms back at zero, the list can be filled again or destroyed twice.
  numPolygons = polygonRoom = numIndices = indexRoom = 0;
}

int G3DPOLYGONLIST::BeginPolygon() {
  if (!Grow(counts, numPolygons, polygonRoom))
    return 0;
  counts[numPolygons++] = 0;
  return 1;
}

int G3DPOLYGONLIST::AddIndex(int index) {
  // An index needs a polygon begun before it; without one this returns 0 and sets no error code.
  if (numPolygons == 0 || !Grow(indices, numIndices, indexRoom))
    return 0;
  indices[numIndices++] = index;
  ++counts[numPolygons - 1];
  return 1;
}

int G3DPOLYGONLIST::CountTriangles() const {
  long long total = 0;
  // Vertex counts 5, 2 and 3 give 3 + 0 + 1 = 4 triangles.
  for (int i = 0; i < numPolygons; ++i)
    if (counts[i] >= 3)
      total += counts[i] - 2;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

int G3DPOLYGONLIST::BuildFans(G3DPOLYHEDRON* mesh, int indexBase, G3DFANORDER order) const {
  const int numPoints = mesh->GetGeometryData()->numPoints;
  // All indices are checked before any triangle is created, including those of polygons too small
  // to give one. The subtraction is done in 64 bits because INT_MIN less 1 does not fit an int.
  for (int i = 0; i < numIndices; ++i) {
    long long point = static_cast<long long>(indices[i]) - indexBase;
    if (point < 0 || point >= numPoints) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
  }
  if (!mesh->CreateGeometryPolys(CountTriangles()))
    return 0;
  G3DPOLY* poly = mesh->GetGeometryData()->polys;
  const int* p = indices;
  // p must advance by this polygon's count before i changes. poly moves once per triangle, exactly
  // as often as CountTriangles counted.
  for (int i = 0; i < numPolygons; p += counts[i], ++i) {
    for (int j = 2; j < counts[i]; ++j, ++poly) {
      // With base 0, polygon 4 5 6 7 becomes (4, 6, 5) and (4, 7, 6) when reversed, (4, 5, 6) and
      // (4, 6, 7) in order.
      int second = order == G3DFANORDER::Reversed ? p[j] : p[j - 1];
      int third = order == G3DFANORDER::Reversed ? p[j - 1] : p[j];
      poly->point[0] = p[0] - indexBase;
      poly->point[1] = second - indexBase;
      poly->point[2] = third - indexBase;
      poly->texU0 = poly->texV0 = poly->texU1 = poly->texV1 = poly->texU2 = poly->texV2 = 0.0f;
    }
  }
  return 1;
}
