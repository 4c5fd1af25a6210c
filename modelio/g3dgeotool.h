// G3DGEOTOOL: reads and writes GEO files ("3DG1", a point count, the points,
// then one polygon a line: vertex count, point indices from 0, colour). A
// file holds one object; every polygon becomes a triangle fan.
#pragma once

#include "modelio/g3dfiletool.h"

class G3DOBJECT;
class G3DPOLYGONLIST;

constexpr int GEO_HEADER_SIZE = 20; // header token buffer, terminator included

class G3DGEOTOOL : public G3DFILETOOL {
public:
  G3DGEOTOOL() = default;
  ~G3DGEOTOOL() override = default;

  // 1 when one mesh was appended; 0, with nothing appended, otherwise.
  int Load(FILE* file, LINKEDLIST* list, int orientation, double scale) override;
  // Writes the list's first object; 1 on success.
  int Save(FILE* file, LINKEDLIST* list, int orientation, double scale) override;

  // Creates count points and reads them as x, y, z, scaled, axes as they
  // stand. 0 when the points cannot be created, the file cannot hold them,
  // it ends among them or a value is out of range. Shared with GEM files.
  static int LoadPoints(FILE* file, G3DPOLYHEDRON* mesh, int count, double scale);
  int LoadFaces(FILE* file, G3DPOLYHEDRON* mesh);
  int SavePoints(FILE* file, G3DOBJECT* object, int count, double scale);
  int SaveFaces(FILE* file, G3DOBJECT* object);

private:
  // Reads one polygon line into polygons (when it is one the format keeps).
  // 1 when a line was consumed, 0 at the end of the section, -1 when the
  // file ends or breaks inside an index list or memory runs out.
  int ReadPolygonLine(FILE* file, G3DPOLYGONLIST* polygons);
};
