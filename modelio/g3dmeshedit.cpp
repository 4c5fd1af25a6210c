// G3DMESHEDIT: joining, centring and fitting the meshes of a list.
#include "modelio/g3dmeshedit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

// Null for an empty node or an object of another type, which lets the loops below pass over such
// nodes.
G3DPOLYHEDRON* MeshOf(LISTOBJECT* node) {
  if (node == nullptr || node->object == nullptr || node->object->GetType() != G3D_OBJECT_POLYHEDRON)
    return nullptr;
  return static_cast<G3DPOLYHEDRON*>(node->object);
}

// Hands f a reference to each stored point, so f can change the mesh in place. The list must not
// be null.
template <typename F> void ForEachPoint(LINKEDLIST* list, F f) {
  for (LISTOBJECT* node = list->GetHead(); node != nullptr; node = node->next)
    if (G3DPOLYHEDRON* mesh = MeshOf(node)) {
      GEOMETRYDATA* data = mesh->GetGeometryData();
      for (int i = 0; i < data->numPoints; ++i)
        f(data->localPoints[i]);
    }
}

} // namespace

double G3DBOX::Largest() const {
  return std::max({Extent(0), Extent(1), Extent(2)});
}

G3DBOX G3DMESHEDIT::Measure(const LINKEDLIST* list) {
  G3DBOX box;
  // The cast only serves the shared loop; this function takes its points as const and changes
  // none.
  ForEachPoint(const_cast<LINKEDLIST*>(list), [&](const FLPVECTOR& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      // The first point sets both bounds. Starting from the zeros instead would pull the origin
      // into the box: x values 5 and 9 must give an extent of 4, not 9.
      box.low[k] = box.empty ? c[k] : std::min(box.low[k], c[k]);
      box.high[k] = box.empty ? c[k] : std::max(box.high[k], c[k]);
    }
    box.empty = false;
  });
  return box;
}

bool G3DMESHEDIT::IsMapped(const G3DPOLYHEDRON* mesh) {
  return IsMapped(mesh->GetGeometryData());
}

// Mapping values that are all 0 count as none, which is how BuildFans leaves its triangles.
bool G3DMESHEDIT::IsMapped(const GEOMETRYDATA* data) {
  for (int i = 0; i < data->numPolys; ++i) {
    const G3DPOLY& p = data->polys[i];
    if (p.texU0 != 0.0f || p.texV0 != 0.0f || p.texU1 != 0.0f || p.texV1 != 0.0f || p.texU2 != 0.0f ||
        p.texV2 != 0.0f)
      return true;
  }
  return false;
}

int G3DMESHEDIT::Merge(LINKEDLIST* list) {
  // The totals are 64 bits wide so that they can be compared with the limit before being narrowed
  // to int.
  long long points = 0, polys = 0;
  G3DPOLYHEDRON* first = nullptr;
  for (LISTOBJECT* node = list->GetHead(); node != nullptr; node = node->next)
    if (G3DPOLYHEDRON* mesh = MeshOf(node)) {
      first = first != nullptr ? first : mesh;
      points += mesh->GetGeometryData()->numPoints;
      polys += mesh->GetGeometryData()->numPolys;
    }
  if (first == nullptr || points > GEOMETRY_MAX_COUNT || polys > GEOMETRY_MAX_COUNT)
    return 0;
  G3DPOLYHEDRON* merged = new (std::nothrow) G3DPOLYHEDRON;
  if (merged == nullptr || !merged->CreateGeometryData(static_cast<int>(points), static_cast<int>(polys))) {
    delete merged;
    return 0;
  }
  merged->SetName(first->GetName());
  // One flag serves the whole merged mesh, so the first mesh's orientation applies to the
  // triangles of the others too.
  merged->SetFlipNormals(first->flipNormals);
  GEOMETRYDATA* out = merged->GetGeometryData();
  int pointBase = 0, polyBase = 0;
  for (LISTOBJECT* node = list->GetHead(); node != nullptr; node = node->next)
    if (G3DPOLYHEDRON* mesh = MeshOf(node)) {
      const GEOMETRYDATA* in = mesh->GetGeometryData();
      std::copy(in->localPoints, in->localPoints + in->numPoints, out->localPoints + pointBase);
      for (int t = 0; t < in->numPolys; ++t) {
        G3DPOLY& poly = out->polys[polyBase + t];
        const G3DPOLY& from = in->polys[t];
        // Indices move up by the points copied before this mesh: after a mesh of 8 points, index 3
        // becomes 11.
        for (int k = 0; k < 3; ++k)
          poly.point[k] = from.point[k] + pointBase;
        poly.texU0 = from.texU0, poly.texV0 = from.texV0;
        poly.texU1 = from.texU1, poly.texV1 = from.texV1;
        poly.texU2 = from.texU2, poly.texV2 = from.texV2;
        poly.color = from.color;
      }
      pointBase += in->numPoints;
      polyBase += in->numPolys;
    }
  // Nothing old is removed until the merged mesh is in the list, so every failure leaves the list
  // as it was.
  if (!list->AddObject(merged)) {
    delete merged;
    return 0;
  }
  // Relies on merged standing behind the old nodes. Each node before it goes, and its pointer is
  // cleared first so that RemoveNode meets no deleted object.
  while (list->GetHead() != nullptr && list->GetHead()->object != merged) {
    LISTOBJECT* node = list->GetHead();
    delete node->object;
    node->object = nullptr;
    list->RemoveNode(node);
  }
  return 1;
}

void G3DMESHEDIT::Center(LINKEDLIST* list) {
  const G3DBOX box = Measure(list);
  if (box.empty)
    return;
  // The centre is fixed before any point moves: a box from 2 to 6 has centre 4 and ends up from -2
  // to 2.
  const double c[3] = {(box.low[0] + box.high[0]) / 2, (box.low[1] + box.high[1]) / 2,
                       (box.low[2] + box.high[2]) / 2};
  ForEachPoint(list, [&](FLPVECTOR& p) {
    p.x = static_cast<float>(p.x - c[0]);
    p.y = static_cast<float>(p.y - c[1]);
    p.z = static_cast<float>(p.z - c[2]);
  });
}

void G3DMESHEDIT::Fit(LINKEDLIST* list, double size) {
  const G3DBOX box = Measure(list);
  // Only a box without extent on all three axes is too flat; a plane is still scaled. The negated
  // comparisons also turn away NaN.
  if (box.empty || !(box.Largest() > 0) || !(size > 0))
    return;
  // Size 10 for a largest extent of 4 gives 2.5, so a box from 2 to 6 becomes 5 to 15. Call Center
  // first if the result should lie around the origin.
  const double factor = size / box.Largest();
  ForEachPoint(list, [&](FLPVECTOR& p) {
    p.x = static_cast<float>(p.x * factor);
    p.y = static_cast<float>(p.y * factor);
    p.z = static_cast<float>(p.z * factor);
  });
}
