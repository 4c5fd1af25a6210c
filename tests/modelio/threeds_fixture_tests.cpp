// Every 3DS file of the shared fixtures, written by other programs, against
// its reference: objects in file order, counts, the first vertices (through
// the reader's axis swap), the first faces and the first mapping values, and
// the first triangle against the independent library's scene where that
// scene places the object as the file does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "modelio/g3d3dstool.h"
#include "platform/globals.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/jsonvalue.h"
#include "tests/support/testsupport.h"

using namespace modeltest;
using fixtures::JSONVALUE;

namespace {

std::vector<std::string> ReferenceFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"real/3ds", "generated/3ds"})
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixturesDir() + "/" + folder)) {
      std::string path = entry.path().string();
      if (path.size() > 9 && path.compare(path.size() - 9, 9, ".ref.json") == 0)
        files.push_back(path);
    }
  std::sort(files.begin(), files.end());
  return files;
}

// The value the reader must make of a mapping value as the file stores it.
double ExpectedTexels(double reference) {
  float value = static_cast<float>(reference);
  double magnitude = std::fabs(value);
  if (magnitude > 1.0)
    magnitude = value - std::trunc(value);
  return magnitude * 255.0 * 65536.0;
}

void CheckObject(const JSONVALUE& ref, const G3DPOLYHEDRON* mesh) {
  SCOPED_TRACE(ref["name"].text);
  EXPECT_EQ(std::string(mesh->GetName()), ref["name"].text.substr(0, 31));
  const GEOMETRYDATA* data = mesh->GetGeometryData();
  ASSERT_EQ(data->numPoints, static_cast<int>(ref["vertices"].number));
  ASSERT_EQ(data->numPolys, static_cast<int>(ref["faces"].number));

  const JSONVALUE& vertices = ref["first_vertices_file_xyz"];
  ASSERT_GT(vertices.items.size(), 0u);
  for (size_t i = 0; i < vertices.items.size(); ++i) {
    const JSONVALUE& v = vertices.items[i];
    std::array<float, 3> model = {static_cast<float>(v.items[0].number),
                                  static_cast<float>(v.items[2].number),
                                  static_cast<float>(v.items[1].number)};
    EXPECT_EQ(Point(mesh, static_cast<int>(i)), model) << "vertex " << i;
  }
  const JSONVALUE& faces = ref["first_faces_abc_flags"];
  for (size_t i = 0; i < faces.items.size(); ++i)
    EXPECT_EQ(Corners(data->polys[i]), (std::array<int, 3>{static_cast<int>(faces.items[i].items[0].number),
                                                           static_cast<int>(faces.items[i].items[1].number),
                                                           static_cast<int>(faces.items[i].items[2].number)}))
        << "face " << i;

  const JSONVALUE& mapping = ref["first_mapping_uv"];
  bool mapped = ref.Has("mapping") && ref["mapping"].number > 0;
  int cornersChecked = 0;
  for (int i = 0; i < data->numPolys; ++i) {
    const G3DPOLY& p = data->polys[i];
    const float u[3] = {p.texU0, p.texU1, p.texU2};
    const float v[3] = {p.texV0, p.texV1, p.texV2};
    for (int k = 0; k < 3; ++k) {
      if (!mapped) {
        ASSERT_EQ(u[k], 0.0f);
        ASSERT_EQ(v[k], 0.0f);
      } else if (static_cast<size_t>(p.point[k]) < mapping.items.size()) {
        EXPECT_NEAR(u[k], ExpectedTexels(mapping.items[p.point[k]].items[0].number), 1.0)
            << "face " << i << " corner " << k;
        EXPECT_NEAR(v[k], ExpectedTexels(mapping.items[p.point[k]].items[1].number), 1.0)
            << "face " << i << " corner " << k;
        ++cornersChecked;
      }
    }
  }
  if (mapped) {
    EXPECT_GT(cornersChecked, 0);
  }
}

// The independent library turns the scene from z-up to y-up, (x, y, z) to
// (x, z, -y), and gives each face corner its own vertex: its first three
// vertices are the corners of the first face, and the model point is
// (x, y, -z) of them.
void CheckAgainstScene(const JSONVALUE& check, const G3DPOLYHEDRON* mesh) {
  SCOPED_TRACE(check["name"].text);
  const JSONVALUE& scene = check["assimp_meshes"].items.at(0)["first_vertices_in_assimp_scene_y_up"];
  ASSERT_GE(scene.items.size(), 3u);
  const GEOMETRYDATA* data = mesh->GetGeometryData();
  float size = 0.0f;
  for (int i = 0; i < data->numPoints; ++i)
    for (float c : Point(mesh, i))
      size = std::fmax(size, std::fabs(c));
  for (int k = 0; k < 3; ++k) {
    std::array<float, 3> model = Point(mesh, data->polys[0].point[k]);
    EXPECT_NEAR(model[0], scene.items[k].items[0].number, 1e-4 * size + 1e-6) << "corner " << k;
    EXPECT_NEAR(model[1], scene.items[k].items[1].number, 1e-4 * size + 1e-6) << "corner " << k;
    EXPECT_NEAR(model[2], -scene.items[k].items[2].number, 1e-4 * size + 1e-6) << "corner " << k;
  }
}

TEST(ThreeDSFixtures, EveryFileLoadsToItsReference) {
  CORV_REQUIRE_FIXTURES();
  std::vector<std::string> references = ReferenceFiles();
  ASSERT_GE(references.size(), 13u);
  for (const std::string& path : references) {
    SCOPED_TRACE(path);
    JSONVALUE ref = fixtures::ParseJSON(testsupport::ReadFile(path));
    ASSERT_EQ(ref.kind, JSONVALUE::KIND::OBJECT);
    ASSERT_TRUE(ref["ok"].boolean);
    std::string model = testsupport::FixturesDir() + "/" + ref["file"].text;
    FILE* file = fileSystem.Open(model.c_str(), FILE_BINARY);
    ASSERT_NE(file, nullptr);
    G3D3DSTOOL tool;
    MeshList meshes;
    EXPECT_EQ(tool.Load(file, &meshes.list, 0, 1.0), 1);
    fileSystem.Close(file);
    ExpectSound(meshes);

    std::vector<const JSONVALUE*> expected;
    for (const JSONVALUE& object : ref["objects_in_file_order"].items)
      if (object.Has("vertices"))
        expected.push_back(&object);
    ASSERT_EQ(meshes.Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
      CheckObject(*expected[i], meshes.Mesh(static_cast<int>(i)));

    int comparable = 0;
    int compared = 0;
    for (const JSONVALUE& check : ref["assimp_cross_check"].items) {
      if (!check["scene_space_agrees"].boolean)
        continue;
      ++comparable;
      for (size_t i = 0; i < expected.size(); ++i)
        if ((*expected[i])["name"].text == check["name"].text) {
          CheckAgainstScene(check, meshes.Mesh(static_cast<int>(i)));
          ++compared;
        }
    }
    EXPECT_EQ(compared, comparable);
  }
}

} // namespace
