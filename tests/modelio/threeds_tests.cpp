// The 3DS reader on small chunk files built in the test: what it takes from
// a mesh, what it passes over, and how it ends on damaged chunk trees.
#include <gtest/gtest.h>

#include "modelio/g3d3dstool.h"
#include "tests/modelio/modeltestfiles.h"

using namespace modeltest;

namespace {

// The reader exchanges y and z and then scales: (1, 2, 3) at scale 2 becomes (2, 6, 4). Unlike the
// GEO reader it leaves the corners of each face in file order.
TEST(ThreeDSReader, ReadsPointsWithTheAxisSwapAndScaleAndFacesInFileOrder) {
  std::string file = Model3DS(NamedObject(
      "Box", TriMesh(VertexList({{1, 2, 3}, {4, 5, 6}, {-1, -2, -3}}) + FaceList({{0, 1, 2}, {2, 1, 0}}))));
  G3D3DSTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, file, &meshes, 1, 2.0), 1);
  ASSERT_EQ(meshes.Count(), 1);
  G3DPOLYHEDRON* mesh = meshes.Mesh(0);
  EXPECT_STREQ(mesh->GetName(), "Box");
  // The orientation argument 1 arrives in the mesh unchanged.
  EXPECT_EQ(mesh->flipNormals, 1);
  const GEOMETRYDATA* data = mesh->GetGeometryData();
  ASSERT_EQ(data->numPoints, 3);
  EXPECT_EQ(Point(mesh, 0), (std::array<float, 3>{2, 6, 4}));
  EXPECT_EQ(Point(mesh, 2), (std::array<float, 3>{-2, -6, -4}));
  ASSERT_EQ(data->numPolys, 2);
  EXPECT_EQ(Corners(data->polys[0]), (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(Corners(data->polys[1]), (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(data->polys[0].object, mesh);
  // No mapping list: every texture coordinate is 0.
  for (int i = 0; i < data->numPolys; ++i) {
    const G3DPOLY& p = data->polys[i];
    EXPECT_EQ(p.texU0 + p.texV0 + p.texU1 + p.texV1 + p.texU2 + p.texV2, 0.0f);
  }
}

TEST(ThreeDSReader, MappingValuesBecomeTexelsWithTheSignRule) {
  // Up to a magnitude of 1 the sign is dropped and the value kept, so -0.25 gives 0.25 and -1.0
  // gives 1.0. Above 1 only the fraction stays, with its sign: -1.5 gives -0.5 and 4.25 gives
  // 0.25. All these values are exact in binary, which allows the comparison for equality.
  const struct {
    float value;
    float fraction;
  } cases[] = {{-0.25f, 0.25f}, {1.5f, 0.5f},   {-1.5f, -0.5f}, {1.0f, 1.0f},
               {0.0f, 0.0f},    {4.25f, 0.25f}, {-1.0f, 1.0f}};
  for (const auto& c : cases)
    EXPECT_EQ(G3D3DSTOOL::ConvertMapping(c.value), c.fraction * TEXELS) << c.value;

  // The corners take the values of the points they name.
  std::string mesh = VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + FaceList({{2, 0, 1}}) +
                     MapList({{-0.25f, 1.5f}, {-1.5f, 1.0f}, {0.5f, 0.75f}});
  G3D3DSTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, Model3DS(NamedObject("Quad", TriMesh(mesh))), &meshes), 1);
  // The face is {2, 0, 1}, so its first corner takes the third pair (0.5, 0.75), the second corner
  // the first pair and the last corner the second pair. Values handed out in corner order would
  // fail here.
  const G3DPOLY& p = meshes.Mesh(0)->GetGeometryData()->polys[0];
  EXPECT_EQ(p.texU0, 0.5f * TEXELS);
  EXPECT_EQ(p.texV0, 0.75f * TEXELS);
  EXPECT_EQ(p.texU1, 0.25f * TEXELS);
  EXPECT_EQ(p.texV1, 0.5f * TEXELS);
  EXPECT_EQ(p.texU2, -0.5f * TEXELS);
  EXPECT_EQ(p.texV2, 1.0f * TEXELS);
}

TEST(ThreeDSReader, TakesMeshesOfNamedObjectsInFileOrderAndPassesOverEverythingElse) {
  // A light, a camera and a material between the meshes, a keyframer after
  // the mesh data, and smoothing groups inside a face list.
  std::string light = NamedObject(
      "Light01", Chunk(0x4600, F32(1) + F32(2) + F32(3) + Chunk(0x0010, F32(1) + F32(1) + F32(1))));
  std::string camera = NamedObject("Camera01", Chunk(0x4700, std::string(32, '\x01')));
  // The length 4 is given so that the string keeps its closing zero byte.
  std::string material = Chunk(0xAFFF, Chunk(0xA000, std::string("Red\0", 4)));
  // Chunks the reader has no use for stand before the vertex list, inside the face list and after
  // it. Each has to be skipped by its length for the next one to be found.
  std::string second = NamedObject(
      "Second",
      TriMesh(Chunk(0x4111, U16(0)) + VertexList({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}}) +
              FaceList({{0, 1, 2}, {1, 2, 3}},
                       Chunk(0x4150, U32(1) + U32(1)) + Chunk(0x4130, std::string("Red\0", 4) + U16(0))) +
              Chunk(0x4160, std::string(48, '\0'))));
  std::string file = Model3DS(Triangle("First", true) + light + material + camera + second,
                              Chunk(0xB000, Chunk(0xB002, std::string(20, '\x02'))));
  G3D3DSTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, file, &meshes), 1);
  // The light and the camera are named objects too, but without a mesh chunk they add nothing to
  // the list.
  ASSERT_EQ(meshes.Count(), 2);
  EXPECT_STREQ(meshes.Mesh(0)->GetName(), "First");
  EXPECT_STREQ(meshes.Mesh(1)->GetName(), "Second");
  EXPECT_EQ(meshes.Mesh(1)->GetGeometryData()->numPoints, 4);
  EXPECT_EQ(Corners(meshes.Mesh(1)->GetGeometryData()->polys[1]), (std::array<int, 3>{1, 2, 3}));
  // The mapping of the first mesh is not carried over to the second.
  EXPECT_EQ(meshes.Mesh(0)->GetGeometryData()->polys[0].texU1, TEXELS);
  EXPECT_EQ(meshes.Mesh(1)->GetGeometryData()->polys[0].texU1, 0.0f);
}

TEST(ThreeDSReader, CutsLongNamesAndReadsCountsAboveTheSignedRange) {
  // Only the first 31 characters of a name are kept.
  std::string longName(300, 'n');
  // As a signed 16-bit number 40000 would read as -25536, and the index 32768 as -32768. The
  // vertex chunk is also longer than 65535 bytes, so its length needs all 32 bits.
  std::vector<std::array<float, 3>> points(40000, {1, 2, 3});
  std::string file =
      Model3DS(NamedObject(longName, TriMesh(VertexList(points) + FaceList({{39999, 0, 32768}}))));
  G3D3DSTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, file, &meshes), 1);
  EXPECT_EQ(std::string(meshes.Mesh(0)->GetName()), std::string(31, 'n'));
  EXPECT_EQ(meshes.Mesh(0)->GetGeometryData()->numPoints, 40000);
  EXPECT_EQ(Corners(meshes.Mesh(0)->GetGeometryData()->polys[0]), (std::array<int, 3>{39999, 0, 32768}));
}

TEST(ThreeDSReader, EndsCleanlyOnBrokenFiles) {
  std::string good = Triangle("Good", true);
  // Some cases turn on a single detail. The unterminated name has a correct length, 6 + 12 = 18,
  // and lacks only its zero byte. After "NoZero" the next chunk begins with a zero byte, so a
  // search that ran past the chunk would find an end there. A chunk length below 6 cannot even
  // cover the header, and a length of zero would never move the reader forward.
  const struct {
    const char* what;
    // In the text file the characters after MM are read as a length of over 500 million, far past
    // the end. The three vertex records would need 36 bytes where only 8 follow. The last two
    // cases have no faces, so points and mapping values are checked on their own account.
    std::string file;
    int meshesKept; // appended before the failure
  } cases[] = {
      {"not a main chunk", Chunk(0x4D4E, Chunk(0x3D3D, good)), 0},
      {"text starting with MM", "MM is not a model\n", 0},
      {"only the signature", "MM", 0},
      {"name runs to the end of the file",
       Chunk(0x4D4D, Chunk(0x3D3D, good + U16(0x4000) + U32(18) + "Unterminated")), 1},
      {"name runs past its chunk", Model3DS(good + Chunk(0x4000, "NoZero") + Triangle("After", false)), 1},
      {"chunk length zero", Model3DS(good) + U16(0x0100) + U32(0) + std::string(20, '\0'), 1},
      {"chunk length five", Model3DS(good + U16(0x4000) + U32(5) + std::string(20, 'x')), 1},
      {"chunk past its parent",
       Model3DS(NamedObject("Box", TriMesh(VertexList({{0, 0, 0}}) + U16(0x4120) + U32(4000)))), 0},
      {"chunk past the file", Model3DS(good) + U16(0xB000) + U32(1000) + "short", 1},
      {"vertex records past the chunk",
       Model3DS(NamedObject("Box", TriMesh(Chunk(0x4110, U16(3) + F32(1) + F32(2))))), 0},
      {"face records past the chunk",
       Model3DS(NamedObject("Box", TriMesh(VertexList({{0, 0, 0}}) + Chunk(0x4120, U16(2) + U16(0))))), 0},
      {"header cut short", Model3DS(good) + U16(0x3D3D) + "\x10", 1},
      {"point index past the points",
       Model3DS(good + NamedObject("Bad", TriMesh(VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                                  FaceList({{0, 1, 3}})))),
       1},
      {"faces without points", Model3DS(NamedObject("Bad", TriMesh(FaceList({{0, 0, 0}})))), 0},
      {"mapping shorter than the points",
       Model3DS(NamedObject("Bad", TriMesh(VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                           FaceList({{0, 1, 2}}) + MapList({{0, 0}, {1, 1}})))),
       0},
      {"coordinate not a number",
       Model3DS(NamedObject("Bad", TriMesh(VertexList({{0, 0, 0}, {1, 0, std::nanf("")}, {0, 1, 0}})))), 0},
      {"mapping value infinite",
       Model3DS(NamedObject("Bad", TriMesh(VertexList({{0, 0, 0}}) + MapList({{HUGE_VALF, 0}})))), 0},
  };
  for (const auto& c : cases) {
    G3D3DSTOOL tool;
    MeshList meshes;
    // A failed load returns 0 even when meshes were finished before the damage. Those stay in the
    // list, unlike with the GEO reader, which leaves it empty.
    EXPECT_EQ(LoadBytes(tool, c.file, &meshes), 0) << c.what;
    EXPECT_EQ(meshes.Count(), c.meshesKept) << c.what;
    // What was kept must be as sound as the result of a good load.
    ExpectSound(meshes);
  }
}

TEST(ThreeDSReader, MeshesWithoutFacesOrPointsAreStillMeshes) {
  // An empty mesh chunk still makes a mesh, with no points and no faces. "NoMesh" has no mesh
  // chunk at all, so two meshes come from three objects. Missing points are an error only when a
  // face names one.
  std::string file = Model3DS(NamedObject("Points", TriMesh(VertexList({{1, 2, 3}}))) +
                              NamedObject("Empty", TriMesh("")) + NamedObject("NoMesh", ""));
  G3D3DSTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, file, &meshes), 1);
  ASSERT_EQ(meshes.Count(), 2);
  EXPECT_EQ(meshes.Mesh(0)->GetGeometryData()->numPolys, 0);
  EXPECT_EQ(meshes.Mesh(1)->GetGeometryData()->numPoints, 0);
}

TEST(ThreeDSReader, CannotWrite) {
  G3D3DSTOOL tool;
  MeshList meshes;
  // The file is null on purpose: the refusal has to come before anything is written.
  EXPECT_EQ(tool.Save(nullptr, &meshes.list, 0, 1.0), 0);
}

} // namespace
