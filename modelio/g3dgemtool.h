// G3DGEMTOOL: reads GEM files: a header of three counts (points, polygons,
// one unused), the points, then one polygon a line: vertex count and point
// indices from 1. A file holds one object. It is the reader for every file
// that carries none of the other formats' signatures.
#pragma once

#include "modelio/g3dfiletool.h"

class G3DGEMTOOL : public G3DFILETOOL {
public:
  G3DGEMTOOL() = default;
  ~G3DGEMTOOL() override = default;

  // 1 when the mesh was appended; 0, with nothing appended, otherwise.
  int Load(FILE* file, LINKEDLIST* list, int orientation, double scale) override;
  int Save(FILE*, LINKEDLIST*, int, double) override { return 0; }

  static int LoadPoints(FILE* file, G3DPOLYHEDRON* mesh, int count, double scale);
  int LoadFaces(FILE* file, G3DPOLYHEDRON* mesh, int polygonCount);
};
