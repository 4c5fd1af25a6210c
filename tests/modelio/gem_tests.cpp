// The GEM reader: 1-based fans wound in file order, and the files it must
// refuse, since every file without another signature reaches it.
#include <gtest/gtest.h>

#include "modelio/g3dgemtool.h"
#include "modelio/g3dgeotool.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/testsupport.h"

using namespace modeltest;

namespace {

TEST(GemReader, FansInFileOrderFromOneBasedIndices) {
  G3DGEMTOOL tool;
  MeshList triangle;
  ASSERT_EQ(LoadBytes(tool, Data("triangle.gem"), &triangle, 1, 0.5), 1);
  EXPECT_EQ(Triangles(triangle.Mesh(0)), (Tris{{0, 1, 2}}));
  EXPECT_EQ(Point(triangle.Mesh(0), 1), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(triangle.Mesh(0)->flipNormals, 1);

  // The same quadrilateral as GEO and as GEM: the two wind their fans in
  // opposite directions.
  MeshList gem;
  ASSERT_EQ(LoadBytes(tool, Data("quad.gem"), &gem), 1);
  EXPECT_EQ(Triangles(gem.Mesh(0)), (Tris{{0, 1, 2}, {0, 2, 3}}));
  G3DGEOTOOL geoTool;
  MeshList geo;
  ASSERT_EQ(LoadBytes(geoTool, Data("quad.geo"), &geo), 1);
  EXPECT_EQ(Triangles(geo.Mesh(0)), (Tris{{0, 2, 1}, {0, 3, 2}}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Point(gem.Mesh(0), i), Point(geo.Mesh(0), i));
}

TEST(GemReader, ReadsPolygonsOfAnySizeAndFreeLayout) {
  // One polygon of 18 vertices across two lines, a two-vertex polygon
  // (no triangle), tabs and line ends of another system.
  std::string file = "18\t3 99\r\n";
  for (int i = 0; i < 18; ++i)
    file += std::to_string(i) + " " + std::to_string(i * i) + " 0\r\n";
  file += "18";
  for (int i = 18; i >= 1; --i)
    file += (i == 9 ? "\r\n  " : " ") + std::to_string(i);
  file += "\r\n2 1 2\r\n3\t1\t2\t18";
  G3DGEMTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, file, &meshes), 1);
  Tris fans = Triangles(meshes.Mesh(0));
  ASSERT_EQ(fans.size(), 17u);
  EXPECT_EQ(fans[0], (std::array<int, 3>{17, 16, 15}));
  EXPECT_EQ(fans[15], (std::array<int, 3>{17, 1, 0}));
  EXPECT_EQ(fans[16], (std::array<int, 3>{0, 1, 17}));
}

TEST(GemReader, RefusesFilesItCannotHoldOrTrust) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"index 0 in a 1-based list", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
      {"index past the points", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 1 2 4\n"},
      {"polygon without vertices", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n0\n"},
      {"negative vertex count", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n-3 1 2 3\n"},
      {"file ends in a polygon", "3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 1 2 3\n3 1 2"},
      {"fewer polygons than the header says", "3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 1 2 3\n"},
      {"file ends in the points", "3 1 0\n0 0 0\n1 0"},
      {"counts the file cannot hold", "100000000 100000000 0\n0 0 0\n"},
      {"negative counts", "-1 1 0\n"},
      {"header of two numbers", "3 1\n"},
      {"text that is no model", "Hello, this is a letter.\n"},
      {"binary that is no model", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    G3DGEMTOOL tool;
    MeshList meshes;
    EXPECT_EQ(LoadBytes(tool, c.file, &meshes), 0) << c.what;
    EXPECT_EQ(meshes.Count(), 0) << c.what;
  }
}

TEST(GemReader, CannotWrite) {
  G3DGEMTOOL tool;
  EXPECT_EQ(tool.Save(nullptr, nullptr, 0, 1.0), 0);
}

} // namespace
