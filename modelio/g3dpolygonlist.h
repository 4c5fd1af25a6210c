// G3DPOLYGONLIST: the polygons of a GEO or GEM file while it is read, each a
// vertex count and its point indices. The records grow with the file, so a
// polygon may have any number of vertices; afterwards each polygon becomes a
// fan of triangles, every index checked against the mesh's points.
#pragma once

#include "platform/myobject.h"

class G3DPOLYHEDRON;

// The winding of the fan of polygon p0 ... p(n-1), for j from 2 to n - 1.
enum class G3DFANORDER {
  Reversed, // (p0, pj, pj-1): GEO files
  InOrder,  // (p0, pj-1, pj): GEM files
};

class G3DPOLYGONLIST : public MYOBJECT {
public:
  G3DPOLYGONLIST() = default;
  G3DPOLYGONLIST(const G3DPOLYGONLIST&) = delete;
  G3DPOLYGONLIST& operator=(const G3DPOLYGONLIST&) = delete;
  ~G3DPOLYGONLIST() override;

  // Starts a new polygon with no vertices yet; 0 when memory runs out.
  int BeginPolygon();
  // Adds an index to the polygon begun last; 0 when memory runs out.
  int AddIndex(int index);
  int GetNumPolygons() const { return numPolygons; }
  int GetVertexCount(int polygon) const { return counts[polygon]; }
  // The triangles the fans will hold: n - 2 for every polygon of at least
  // three vertices. Up to the int range (saturates).
  int CountTriangles() const;
  // Creates the mesh's triangles, one fan per polygon of three or more
  // vertices, each index lowered by indexBase first. 0, leaving the mesh
  // without triangles, when an index falls outside the mesh's points or the
  // triangles cannot be created.
  int BuildFans(G3DPOLYHEDRON* mesh, int indexBase, G3DFANORDER order) const;
  void Destroy();

private:
  int* counts = nullptr; // vertices of each polygon
  int numPolygons = 0;
  int polygonRoom = 0;
  int* indices = nullptr; // every polygon's indices, one after the other
  int numIndices = 0;
  int indexRoom = 0;
};
