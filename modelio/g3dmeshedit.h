// G3DMESHEDIT: what the model tools do to a loaded object list before they
// write it: join every mesh into one (so the model turns as one), move the
// origin to the centre of the box, scale the largest extent to a size.
#pragma once

class LINKEDLIST;
class G3DPOLYHEDRON;
struct GEOMETRYDATA;

struct G3DBOX {
  double low[3] = {0, 0, 0};
  double high[3] = {0, 0, 0};
  bool empty = true;
  double Extent(int axis) const { return high[axis] - low[axis]; }
  double Largest() const;
};

class G3DMESHEDIT {
public:
  // The box of every point of every mesh in the list.
  static G3DBOX Measure(const LINKEDLIST* list);
  // Replaces the meshes of the list by one holding all their points and
  // triangles in order, with their mapping values; named after the first.
  // 0 (the list unchanged) when memory runs out or a count overflows.
  static int Merge(LINKEDLIST* list);
  // Moves every point so that the box's centre is the origin.
  static void Center(LINKEDLIST* list);
  // Scales every point about the origin so that the box's largest extent
  // is size; a flat or empty list is left as it is.
  static void Fit(LINKEDLIST* list, double size);
  // Whether any triangle of the mesh has a mapping value.
  static bool IsMapped(const G3DPOLYHEDRON* mesh);
  static bool IsMapped(const GEOMETRYDATA* data);
};
