// G3DGEMTOOL: the GEM reader.
#include "modelio/g3dgemtool.h"

#include "modelio/g3dgeotool.h"
#include "modelio/g3dpolygonlist.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"

namespace {

// The smallest a point line ("0 0 0\n") and a polygon line ("1 1\n") can be.
constexpr int64_t GEM_MIN_POINT_BYTES = 6;
constexpr int64_t GEM_MIN_POLYGON_BYTES = 4;

} // namespace

int G3DGEMTOOL::Load(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  int numPoints = 0;
  int numPolygons = 0;
  int unused = 0;
  // Any file without another format's signature arrives here: a header that
  // is not three counts the rest of the file can hold is not a GEM file.
  if (ReadInt(file, &numPoints) != 1 || ReadInt(file, &numPolygons) != 1 || ReadInt(file, &unused) != 1 ||
      numPoints < 0 || numPolygons < 0 ||
      numPoints * GEM_MIN_POINT_BYTES + numPolygons * GEM_MIN_POLYGON_BYTES > BytesLeft(file) + 1) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  G3DPOLYHEDRON* mesh = NewMesh();
  if (mesh == nullptr)
    return 0;
  if (!LoadPoints(file, mesh, numPoints, scale) || !LoadFaces(file, mesh, numPolygons)) {
    delete mesh;
    return 0;
  }
  return AppendMesh(list, mesh);
}

int G3DGEMTOOL::LoadPoints(FILE* file, G3DPOLYHEDRON* mesh, int count, double scaleValue) {
  return G3DGEOTOOL::LoadPoints(file, mesh, count, scaleValue);
}

int G3DGEMTOOL::LoadFaces(FILE* file, G3DPOLYHEDRON* mesh, int polygonCount) {
  G3DPOLYGONLIST polygons;
  for (int i = 0; i < polygonCount; ++i) {
    int n = 0;
    // A polygon needs at least one vertex; one or two give no triangle.
    if (ReadInt(file, &n) != 1 || n < 1 || !polygons.BeginPolygon()) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
    for (int j = 0; j < n; ++j) {
      int index = 0;
      if (ReadInt(file, &index) != 1 || !polygons.AddIndex(index)) {
        errorHandler.SetError(ERROR_INVALID);
        return 0;
      }
    }
  }
  return polygons.BuildFans(mesh, 1, G3DFANORDER::InOrder);
}
