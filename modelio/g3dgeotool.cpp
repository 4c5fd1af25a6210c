// G3DGEOTOOL: the GEO reader and writer.
#include "modelio/g3dgeotool.h"

#include <cstring>

#include "modelio/g3dpolygonlist.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

// The smallest a point line can be: three one-digit numbers and their
// separators ("0 0 0\n"); the last line may lack its line end.
constexpr int64_t GEO_MIN_POINT_BYTES = 6;

// Writes the characters without the terminating zero.
int WriteText(FILE* file, const char* text) {
  return fileSystem.Write(file, text, std::strlen(text));
}

} // namespace

int G3DGEOTOOL::Load(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  char header[GEO_HEADER_SIZE];
  // Only the first four characters are compared, so a longer token that begins with them passes as
  // well.
  if (ReadToken(file, header, sizeof(header)) < 0 || std::strncmp(header, "3DG1", 4) != 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int count = 0;
  if (ReadInt(file, &count) != 1) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  G3DPOLYHEDRON* mesh = NewMesh();
  if (mesh == nullptr)
    return 0;
  // The points come first because BuildFans checks each index against the mesh's point count.
  // Until AppendMesh takes the mesh over, a failure has to delete it here.
  if (!LoadPoints(file, mesh, count, scale) || !LoadFaces(file, mesh)) {
    delete mesh;
    return 0;
  }
  return AppendMesh(list, mesh);
}

int G3DGEOTOOL::LoadPoints(FILE* file, G3DPOLYHEDRON* mesh, int count, double scaleValue) {
  // Refuses a count the rest of the file cannot hold before memory is requested for it. With 11
  // bytes left, two points pass (12 is not above 12) and three do not (18 is). The constant is 64
  // bits wide, so the product cannot overflow.
  if (count < 0 || count * GEO_MIN_POINT_BYTES > BytesLeft(file) + 1) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (!mesh->CreateGeometryPoints(count))
    return 0;
  for (int i = 0; i < count; ++i) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Only the end of the file fails here; a token that is no number is read as 0.
    if (ReadNumber(file, &x) < 0 || ReadNumber(file, &y) < 0 || ReadNumber(file, &z) < 0) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
    if (!StorePoint(mesh, i, x * scaleValue, y * scaleValue, z * scaleValue))
      return 0;
  }
  return 1;
}

// For "3 0 1 2 15" the count is 3, the indices are 0, 1 and 2, and 15 is dropped. The line end
// stays unread, and the next call's ReadInt skips it as white space. A line such as "2 0 1 15" is
// consumed without adding a polygon.
int G3DGEOTOOL::ReadPolygonLine(FILE* file, G3DPOLYGONLIST* polygons) {
  int n = 0;
  int read = ReadInt(file, &n);
  if (read < 0)
    return 0;
  // Blanks after the count; a count followed by anything but a digit (or a
  // line that does not begin with a number at all) is passed over whole.
  int ch = fileSystem.GetCh(file);
  while (ch == ' ' || ch == '\t')
    ch = fileSystem.GetCh(file);
  if (read == 1 && n >= 3 && ch >= '0' && ch <= '9') {
    // The test above consumed the first digit of the first index; without this step 12 would be
    // read as 2.
    fileSystem.Seek(file, -1, 1);
    if (!polygons->BeginPolygon())
      return -1;
    // ReadInt skips line ends as well, so an index list may run over several lines.
    for (int i = 0; i < n; ++i) {
      int index = 0;
      if (ReadInt(file, &index) != 1 || !polygons->AddIndex(index)) {
        errorHandler.SetError(ERROR_INVALID);
        return -1;
      }
    }
    int color = 0;
    ReadInt(file, &color); // read and dropped; may be missing at the end
    return 1;
  }
  // Consumes up to and including the line end, so the next call begins on a fresh line.
  while (ch != -1 && ch != '\n')
    ch = fileSystem.GetCh(file);
  return 1;
}

int G3DGEOTOOL::LoadFaces(FILE* file, G3DPOLYHEDRON* mesh) {
  G3DPOLYGONLIST polygons;
  int result = 0;
  // All the work is in the condition: a skipped line also returns 1, and only the end of the
  // section or a failure ends the loop.
  while ((result = ReadPolygonLine(file, &polygons)) == 1) {
  }
  if (result < 0)
    return 0;
  return polygons.BuildFans(mesh, 0, G3DFANORDER::Reversed);
}

int G3DGEOTOOL::Save(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  LISTOBJECT* node = list != nullptr ? list->GetHead() : nullptr;
  G3DOBJECT* object = node != nullptr ? node->object : nullptr;
  // A null list, an empty list and a node without an object all end here, before anything is
  // written.
  if (object == nullptr) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int count = 0;
  if (object->GetType() == G3D_OBJECT_POLYHEDRON)
    count = static_cast<G3DPOLYHEDRON*>(object)->GetGeometryData()->numPoints;
  char line[32];
  std::snprintf(line, sizeof(line), "%d\n", count);
  if (!WriteText(file, "3DG1\n") || !WriteText(file, line))
    return 0;
  // The header is already written by now, so a 0 from either step can leave a partly written file.
  return SavePoints(file, object, count, scale) && SaveFaces(file, object) ? 1 : 0;
}

int G3DGEOTOOL::SavePoints(FILE* file, G3DOBJECT* object, int count, double scaleValue) {
  if (object->GetType() != G3D_OBJECT_POLYHEDRON || count <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(object)->GetGeometryData();
  // Keeps the loop inside localPoints when a caller passes a larger count.
  if (count > data->numPoints)
    count = data->numPoints;
  for (int i = 0; i < count; ++i) {
    const FLPVECTOR& p = data->localPoints[i];
    // Each product is rounded to single precision before it is printed.
    char line[160];
    // The longest float needs 47 characters with %f (sign, 39 digits, point, 6 decimals), so a
    // line takes at most 145 bytes with its terminator.
    std::snprintf(line, sizeof(line), "%f %f %f\n", static_cast<double>(static_cast<float>(p.x * scaleValue)),
                  static_cast<double>(static_cast<float>(p.y * scaleValue)),
                  static_cast<double>(static_cast<float>(p.z * scaleValue)));
    if (!WriteText(file, line))
      return 0;
  }
  return 1;
}

int G3DGEOTOOL::SaveFaces(FILE* file, G3DOBJECT* object) {
  if (object->GetType() != G3D_OBJECT_POLYHEDRON) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(object)->GetGeometryData();
  if (data->numPolys <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  for (int i = 0; i < data->numPolys; ++i) {
    const G3DPOLY& poly = data->polys[i];
    char line[64];
    // Stored indices already count from 0, so no base is added. The last number fills the colour
    // field, whatever the triangle's own color is.
    std::snprintf(line, sizeof(line), "3 %d %d %d 15\n", poly.point[0], poly.point[1], poly.point[2]);
    if (!WriteText(file, line))
      return 0;
  }
  return 1;
}
