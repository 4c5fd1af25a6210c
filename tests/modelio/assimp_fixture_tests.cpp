// The importer of today's model formats against the shared fixtures (their
// references are the library's own scene listing), the hostile files, and
// what it makes of mapping values and node transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dassimptool.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"
#include "tests/support/jsonvalue.h"
#include "tests/support/testsupport.h"

using fixtures::JSONVALUE;

namespace {

// Ties the list to the scope of a test, so it is cleared even when a failed ASSERT returns early.
struct MESHES {
  LINKEDLIST list;
  ~MESHES() { list.ClearAllNode(); }
  // Gives the meshes in list order, which the tests rely on when they index them. The cast is
  // unchecked, so the list must hold nothing but G3DPOLYHEDRON objects.
  std::vector<G3DPOLYHEDRON*> All() const {
    std::vector<G3DPOLYHEDRON*> meshes;
    for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next)
      meshes.push_back(static_cast<G3DPOLYHEDRON*>(node->object));
    return meshes;
  }
};

// The box starts inside out, so the first point measured sets both ends on each axis. Without any
// point it stays inside out and matches no real box.
struct BOX {
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};
  int triangles = 0;
};

// Takes one box and one triangle total over all meshes together, so the result does not depend on
// how a scene is divided into meshes. Points count even if no triangle uses them.
BOX Measure(const MESHES& meshes) {
  BOX box;
  for (const G3DPOLYHEDRON* mesh : meshes.All()) {
    const GEOMETRYDATA* data = mesh->GetGeometryData();
    box.triangles += data->numPolys;
    for (int i = 0; i < data->numPoints; ++i) {
      const FLPVECTOR& p = data->localPoints[i];
      const double c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        box.low[k] = std::fmin(box.low[k], c[k]);
        box.high[k] = std::fmax(box.high[k], c[k]);
      }
    }
  }
  return box;
}

std::vector<std::string> ModelReferences() {
  std::vector<std::string> files;
  const std::string root = testsupport::FixturesDir() + "/real/models";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    // The suffix has 9 characters. The size test comes first so that the subtraction cannot wrap
    // around on a shorter path.
    if (path.size() > 9 && path.compare(path.size() - 9, 9, ".ref.json") == 0)
      files.push_back(path);
  }
  // Directory order is unspecified; sorting makes each run visit the models in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace

TEST(AssimpImporter, EveryFixtureModelLoadsToItsReference) {
  CORV_REQUIRE_FIXTURES();
  int compared = 0, refused = 0;
  for (const std::string& sidecar : ModelReferences()) {
    const JSONVALUE ref = fixtures::ParseJSON(testsupport::ReadFile(sidecar));
    // References of another kind count neither as compared nor as refused.
    if (ref["kind"].text != "model")
      continue;
    // Cutting the suffix leaves the model beside its reference: cube.obj.ref.json belongs to
    // cube.obj.
    const std::string model = sidecar.substr(0, sidecar.size() - 9);
    SCOPED_TRACE(ref["file"].text);
    MESHES meshes;
    G3DASSIMPTOOL importer;
    const int loaded = importer.LoadFile(model.c_str(), &meshes.list, 0, 1.0);
    if (!ref["ok"].boolean) {
      // Refused by the library, or fatal to it: refused here with a reason,
      // and this process lives on.
      EXPECT_EQ(loaded, 0);
      EXPECT_FALSE(importer.GetError().empty());
      EXPECT_EQ(meshes.list.GetHead(), nullptr);
      ++refused;
      continue;
    }
    ASSERT_EQ(loaded, 1) << importer.GetError();
    const JSONVALUE& geometry = ref["scene_geometry"];
    const BOX box = Measure(meshes);
    EXPECT_EQ(box.triangles, geometry["triangles"].AsInt());
    // The system's z runs the other way.
    const double low[3] = {geometry["bbox_min"].items[0].number, geometry["bbox_min"].items[1].number,
                           -geometry["bbox_max"].items[2].number};
    // Negating z also swaps its ends, so the new high comes from the old minimum: a range of -1 to
    // 3 turns into -3 to 1.
    const double high[3] = {geometry["bbox_max"].items[0].number, geometry["bbox_max"].items[1].number,
                            -geometry["bbox_min"].items[2].number};
    for (int k = 0; k < 3; ++k) {
      // The tolerance grows with the box but never falls below 1e-4: an axis 200 long may differ
      // by 0.02, one of length 0.5 by 0.0001.
      const double tolerance = 1e-4 * std::fmax(1.0, std::fabs(high[k] - low[k]));
      EXPECT_NEAR(box.low[k], low[k], tolerance) << "axis " << k;
      EXPECT_NEAR(box.high[k], high[k], tolerance) << "axis " << k;
    }
    ++compared;
  }
  // These floors keep the test from passing when the search finds few or no references and the
  // loop has little to compare.
  EXPECT_GE(compared, 18);
  EXPECT_GE(refused, 5);
}

TEST(AssimpImporter, HostileFilesFailWithTheirReason) {
  CORV_REQUIRE_FIXTURES();
  const std::string root = testsupport::FixturesDir() + "/real/models/";
  // Each reason is only a fragment of the error text. "nable to open" leaves out its first letter
  // so that either case matches. The crash case stands first, so the later ones also show that
  // this process survived it.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"ply/hostile/crash-30d6d0f7c529b3b66b4131700b7a4580cd7082df.ply", "crashed"},
      {"obj/hostile/malformed.obj", "Invalid face index"},
      {"obj/hostile/empty.obj", "too small"},
      {"gltf/hostile/RecursiveNodes.gltf", "recursive"},
      {"obj/no-such-file.obj", "nable to open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MESHES meshes;
    G3DASSIMPTOOL importer;
    EXPECT_EQ(importer.LoadFile((root + c.file).c_str(), &meshes.list, 0, 1.0), 0);
    EXPECT_NE(importer.GetError().find(c.reason), std::string::npos) << importer.GetError();
  }
}

TEST(AssimpImporter, MappingRowsRunDownThePictureAndRepeatsStayInOneTexture) {
  // A quad whose texture runs from v 0 at the bottom to 1 at the top, and a
  // triangle whose u runs from 2.25 to 3.75 (the texture repeated).
  const std::string obj = testsupport::WriteFile(testsupport::TempPath("mapped.obj"),
                                                 "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 2.25 0.5\nvt 3.75 0.5\n"
                                                 "o quad\nf 1/1 2/2 3/3 4/4\no repeat\nf 1/5 2/6 3/5\n");
  MESHES meshes;
  G3DASSIMPTOOL importer;
  ASSERT_EQ(importer.LoadFile(obj.c_str(), &meshes.list, 0, 1.0), 1) << importer.GetError();
  const auto all = meshes.All();
  ASSERT_EQ(all.size(), 2u);
  // The stored value for a mapping coordinate of 1.
  const float full = 255.0f * 65536.0f;
  const GEOMETRYDATA* quad = all[0]->GetGeometryData();
  ASSERT_EQ(quad->numPolys, 2);
  // The four-cornered face arrives as two triangles. Each corner is checked through the point it
  // names, so the test does not depend on which diagonal was used or where a triangle starts.
  for (int t = 0; t < quad->numPolys; ++t) {
    const G3DPOLY& poly = quad->polys[t];
    const float u[3] = {poly.texU0, poly.texU1, poly.texU2};
    const float v[3] = {poly.texV0, poly.texV1, poly.texV2};
    for (int k = 0; k < 3; ++k) {
      const FLPVECTOR& p = quad->localPoints[poly.point[k]];
      // x = u, and the top of the quad (y = 1) is the picture's top row.
      EXPECT_FLOAT_EQ(u[k], p.x * full);
      EXPECT_FLOAT_EQ(v[k], (1.0f - p.y) * full);
    }
  }
  const G3DPOLY& repeat = all[1]->GetGeometryData()->polys[0];
  // The whole triangle moves by the same two repeats: 2.25 becomes 0.25 and 3.75 becomes 1.75,
  // which keeps the span of 1.5. Wrapping each corner alone would give 0.75 and shrink the span to
  // 0.5.
  EXPECT_FLOAT_EQ(repeat.texU0, 0.25f * full);
  EXPECT_FLOAT_EQ(repeat.texU1, 1.75f * full);
  // A v of 0.5 is the middle row and stays 0.5 when the rows are turned over.
  EXPECT_FLOAT_EQ(repeat.texV0, 0.5f * full);
}

TEST(AssimpImporter, ThreeDSFilesReadTheSameAsThroughTheSystemsReader) {
  // The importer's axes and winding match the system's 3DS reader: the same
  // file gives the same points and triangles either way.
  CORV_REQUIRE_FIXTURES();
  for (const char* file : {"real/3ds/test1.3ds", "real/3ds/jeep1.3ds"}) {
    SCOPED_TRACE(file);
    const std::string path = testsupport::FixturesDir() + "/" + file;
    // Two separate lists, since both results must exist side by side for the comparison.
    MESHES ours, imported;
    FILE* stream = fileSystem.Open(path.c_str(), FILE_BINARY);
    ASSERT_NE(stream, nullptr);
    G3D3DSTOOL reader;
    ASSERT_EQ(reader.Load(stream, &ours.list, 0, 1.0), 1);
    fileSystem.Close(stream);
    G3DASSIMPTOOL importer;
    ASSERT_EQ(importer.LoadFile(path.c_str(), &imported.list, 0, 1.0), 1) << importer.GetError();
    const auto a = ours.All(), b = imported.All();
    // Meshes are paired by position, so both readers must give the same number in the same order.
    ASSERT_EQ(a.size(), b.size());
    for (size_t m = 0; m < a.size(); ++m) {
      const GEOMETRYDATA* x = a[m]->GetGeometryData();
      const GEOMETRYDATA* y = b[m]->GetGeometryData();
      ASSERT_EQ(x->numPolys, y->numPolys);
      for (int t = 0; t < x->numPolys; ++t)
        for (int k = 0; k < 3; ++k) {
          // Points are compared through the triangle corners, not by their index, so the readers
          // may number or duplicate points differently. Corner k must meet corner k, which also
          // checks the winding and the starting corner.
          const FLPVECTOR& p = x->localPoints[x->polys[t].point[k]];
          const FLPVECTOR& q = y->localPoints[y->polys[t].point[k]];
          // ASSERT stops at the first difference; a wrong axis would otherwise report nearly every
          // corner of the model.
          ASSERT_NEAR(p.x, q.x, 1e-3) << "mesh " << m << " triangle " << t;
          ASSERT_NEAR(p.y, q.y, 1e-3) << "mesh " << m << " triangle " << t;
          ASSERT_NEAR(p.z, q.z, 1e-3) << "mesh " << m << " triangle " << t;
        }
    }
  }
}
