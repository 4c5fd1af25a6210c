// Fuzz target for the model readers: the input goes through the type
// detection and through each of the four readers. A reader may refuse the
// input, but must end, and every mesh it leaves must name only its own
// points and hold only finite numbers; anything else aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dasctool.h"
#include "modelio/g3dgemtool.h"
#include "modelio/g3dgeotool.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"

namespace {

void Require(bool condition) {
  if (!condition)
    std::abort();
}

void CheckMeshes(const LINKEDLIST& list) {
  for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next) {
    Require(node->object != nullptr && node->object->GetType() == G3D_OBJECT_POLYHEDRON);
    const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(node->object)->GetGeometryData();
    for (int i = 0; i < data->numPoints; ++i)
      Require(std::isfinite(data->localPoints[i].x) && std::isfinite(data->localPoints[i].y) &&
              std::isfinite(data->localPoints[i].z));
    for (int i = 0; i < data->numPolys; ++i) {
      const G3DPOLY& p = data->polys[i];
      for (int corner : p.point)
        Require(corner >= 0 && corner < data->numPoints);
      Require(std::isfinite(p.texU0) && std::isfinite(p.texV0) && std::isfinite(p.texU1) &&
              std::isfinite(p.texV1) && std::isfinite(p.texU2) && std::isfinite(p.texV2));
    }
  }
}

template <typename TOOL> void LoadWith(FILE* file) {
  std::fseek(file, 0, SEEK_SET);
  TOOL tool;
  LINKEDLIST list;
  int result = tool.Load(file, &list, 0, 1.0);
  Require(result == 0 || result == 1);
  CheckMeshes(list);
  list.ClearAllNode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = size == 0 ? std::tmpfile() : fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr)
    return 0;
  int type = G3DSYSTEM::Get3DFileType(file);
  Require(type == G3D_FILE_UNKNOWN || (type >= G3D_FILE_ASC && type <= G3D_FILE_GEM));
  LoadWith<G3D3DSTOOL>(file);
  LoadWith<G3DASCTOOL>(file);
  LoadWith<G3DGEOTOOL>(file);
  LoadWith<G3DGEMTOOL>(file);
  std::fclose(file);
  return 0;
}
