// The ASC reader on hand-written scene files: both value forms, optional
// mapping values, names, objects that are not meshes, awkward spacing and
// damaged files.
#include <gtest/gtest.h>

#include "modelio/g3dasctool.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/testsupport.h"

using namespace modeltest;

namespace {

// Only the first occurrence changes. If the text is missing, the test records a failure but goes
// on with the unchanged scene, so a case never runs silently on a file that was not damaged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(AscReader, ReadsEveryMeshInFileOrderWithBothValueForms) {
  G3DASCTOOL tool;
  MeshList meshes;
  // The 1 is the flip flag, which must arrive on the mesh as flipNormals, and 1.0 leaves the
  // coordinates unscaled.
  ASSERT_EQ(LoadBytes(tool, Data("scene.asc"), &meshes, 1, 1.0), 1);
  ASSERT_EQ(meshes.Count(), 2);
  G3DPOLYHEDRON* pyramid = meshes.Mesh(0);
  G3DPOLYHEDRON* quad = meshes.Mesh(1);
  EXPECT_STREQ(pyramid->GetName(), "Pyramid");
  EXPECT_STREQ(quad->GetName(), "Quad");
  EXPECT_EQ(pyramid->flipNormals, 1);

  // The file's Z is the model's y: X:1.0 Y:2.0 Z:3.0 and X: 1.0 Y: 2.0 Z: 3.0
  // are both the point (1, 3, 2).
  EXPECT_EQ(Point(quad, 0), (std::array<float, 3>{1, 3, 2}));
  EXPECT_EQ(Point(quad, 1), (std::array<float, 3>{1, 3, 2}));
  EXPECT_EQ(Point(quad, 2), (std::array<float, 3>{-4.5f, 10, 0.25f}));
  EXPECT_EQ(Point(quad, 3), (std::array<float, 3>{0, 7, -2}));
  EXPECT_EQ(Point(pyramid, 1), (std::array<float, 3>{2, 0, 0}));
  EXPECT_EQ(Point(pyramid, 3), (std::array<float, 3>{0, 2, 0}));

  const GEOMETRYDATA* p = pyramid->GetGeometryData();
  ASSERT_EQ(p->numPolys, 4);
  // Corners keep the file's A, B, C order: the pyramid's face A:1 B:2 C:3 comes out as 1, 2, 3,
  // without a change of winding.
  EXPECT_EQ(Corners(p->polys[0]), (std::array<int, 3>{0, 2, 1}));
  EXPECT_EQ(Corners(p->polys[3]), (std::array<int, 3>{1, 2, 3}));
  // Mapping values lose their sign and wrap above 1: vertex 1 has U:1.25
  // V:-0.5, vertex 2 U:0.5 V:1.0, vertex 3 U:-1.5 V:2.75.
  const G3DPOLY& last = p->polys[3];
  EXPECT_EQ(last.texU0, 0.25f * TEXELS);
  EXPECT_EQ(last.texV0, 0.5f * TEXELS);
  EXPECT_EQ(last.texU1, 0.5f * TEXELS);
  // A value of exactly 1.0 stays 1.0 and does not wrap to 0; only the part above 1 is cut, as 2.75
  // becomes 0.75.
  EXPECT_EQ(last.texV1, 1.0f * TEXELS);
  EXPECT_EQ(last.texU2, 0.5f * TEXELS);
  EXPECT_EQ(last.texV2, 0.75f * TEXELS);

  const GEOMETRYDATA* q = quad->GetGeometryData();
  ASSERT_EQ(q->numPolys, 2);
  EXPECT_EQ(Corners(q->polys[1]), (std::array<int, 3>{2, 3, 0}));
  // The quad has no mapping values, so its coordinates must be zero. As the reader drops signs, a
  // zero sum cannot come from values that cancel out.
  for (int i = 0; i < q->numPolys; ++i)
    EXPECT_EQ(q->polys[i].texU0 + q->polys[i].texV1 + q->polys[i].texU2 + q->polys[i].texV2, 0.0f);
}

TEST(AscReader, AppliesTheScale) {
  G3DASCTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, Data("scene.asc"), &meshes, 0, 2.0), 1);
  // The point (1, 3, 2) of the unscaled test doubles on each axis to (2, 6, 4), so the scale works
  // together with the swap of y and z.
  EXPECT_EQ(Point(meshes.Mesh(1), 0), (std::array<float, 3>{2, 6, 4}));
  EXPECT_EQ(meshes.Mesh(1)->flipNormals, 0);
}

TEST(AscReader, AMeshAfterALightCarriesTheLightsName) {
  G3DASCTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, Data("light_then_mesh.asc"), &meshes), 1);
  // The light adds no mesh of its own, but the name read for it stays in force until another name
  // replaces it.
  ASSERT_EQ(meshes.Count(), 1);
  EXPECT_STREQ(meshes.Mesh(0)->GetName(), "Sun");
  EXPECT_EQ(meshes.Mesh(0)->GetGeometryData()->numPolys, 1);
}

TEST(AscReader, ToleratesAwkwardSpacingAndOverlongTokens) {
  G3DASCTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, Data("awkward.asc"), &meshes), 1);
  ASSERT_EQ(meshes.Count(), 1);
  G3DPOLYHEDRON* mesh = meshes.Mesh(0);
  // 32 characters are read; the mesh's name field keeps 31 of them.
  EXPECT_EQ(std::string(mesh->GetName()), std::string("A rather long object name that goes").substr(0, 31));
  EXPECT_EQ(Point(mesh, 0), (std::array<float, 3>{0.5f, 2.5f, 1.5f}));
  EXPECT_EQ(Point(mesh, 1), (std::array<float, 3>{-1, -3, -2}));
  EXPECT_EQ(Point(mesh, 2), (std::array<float, 3>{4, 6, 5}));
  const G3DPOLY& face = mesh->GetGeometryData()->polys[0];
  // The corners run 2, 1, 0, and the mapping follows the corner, not the vertex number: texU0
  // belongs to vertex 2 and texU1 to vertex 1.
  EXPECT_EQ(Corners(face), (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(face.texU0, 0.0f);
  EXPECT_EQ(face.texU1, 0.25f * TEXELS);
  EXPECT_EQ(face.texV1, 0.75f * TEXELS);
}

TEST(AscReader, NamesLoseTheirQuotesAndAreCut) {
  // A quoted name runs to the closing quote or the end of the line and may hold spaces; an
  // unquoted one ends at the first space. The 40 digits are cut to 32. Nothing but white space
  // gives -1 and an empty name.
  const struct {
    const char* text;
    int result;
    const char* name;
  } cases[] = {
      {"\"Box01\"\n", 1, "Box01"},
      {"Box01 Tri-mesh,", 1, "Box01"},
      {"  \"My Box\"  next", 1, "My Box"},
      {"\"Unclosed name\nnext line", 1, "Unclosed name"},
      {"\"0123456789012345678901234567890123456789\"", 1, "01234567890123456789012345678901"},
      {"   \n\t ", -1, ""},
  };
  for (const auto& c : cases) {
    G3DASCTOOL tool;
    MemoryFile file(c.text);
    // One more than the limit leaves room for the terminator. The preset text shows that the
    // reader empties the name even when it finds none.
    char name[ASC_NAME_LENGTH + 1] = "unchanged";
    EXPECT_EQ(tool.GetASCName(file.get(), name), c.result) << c.text;
    EXPECT_STREQ(name, c.name) << c.text;
  }
}

TEST(AscReader, FailsCleanlyOnDamagedFiles) {
  const std::string scene = Data("scene.asc");
  // The cut falls inside the quad's vertex list, after the whole pyramid, so exactly one complete
  // mesh comes before the damage.
  const std::string secondMesh = scene.substr(0, scene.find("Vertex 2:  X:-4.5"));
  // Failure gives 0, yet meshes finished before the damage stay in the list. So meshesKept tells
  // which mesh was hit: 0 for the pyramid, 1 for the quad. Index 4 is the first one past the
  // pyramid's vertices 0 to 3. A file without meshes is no failure and returns 1.
  const struct {
    const char* what;
    std::string file;
    int result;
    int meshesKept;
  } cases[] = {
      {"file ends in the second vertex list", secondMesh, 0, 1},
      {"face index past the vertices", Replace(scene, "A:1 B:2 C:3", "A:1 B:4 C:3"), 0, 0},
      {"negative face index", Replace(scene, "A:2 B:3 C:0", "A:2 B:-1 C:0"), 0, 1},
      {"vertex count the file cannot hold",
       Replace(scene, "Vertices: 4     Faces: 2", "Vertices: 99999999 Faces: 2"), 0, 1},
      {"negative face count", Replace(scene, "Faces: 4", "Faces: -4"), 0, 0},
      {"count that is no number", Replace(scene, "Vertices: 4     Faces: 4", "Vertices: four Faces: 4"), 0,
       0},
      {"no face list", Replace(scene, "Face list:", "Faces follow"), 0, 0},
      {"name missing at the end", "Ambient light\nNamed object:", 0, 0},
      {"no vertex counts", "Ambient light\nNamed object: \"X\"\nTri-mesh,\n", 0, 0},
      {"an object that is not a mesh at the end", scene + "Named object: \"Cam\"\nCamera (Perspective)\n", 1,
       2},
      {"no objects at all", "Ambient light color: Red=1 Green=1 Blue=1\n", 1, 0},
  };
  for (const auto& c : cases) {
    G3DASCTOOL tool;
    MeshList meshes;
    EXPECT_EQ(LoadBytes(tool, c.file, &meshes), c.result) << c.what;
    EXPECT_EQ(meshes.Count(), c.meshesKept) << c.what;
    // Checked after failed loads too, because the meshes they leave behind remain in the caller's
    // list.
    ExpectSound(meshes);
  }
}

TEST(AscReader, CannotWrite) {
  G3DASCTOOL tool;
  // Null for both pointers is enough here because Save must refuse before it uses either of them.
  EXPECT_EQ(tool.Save(nullptr, nullptr, 0, 1.0), 0);
}

} // namespace
