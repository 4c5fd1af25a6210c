// The GEO reader and writer: fans, the lines the reader passes over, the
// header rule, the round trip and damaged files.
#include <gtest/gtest.h>

#include "modelio/g3dgeotool.h"
#include "platform/globals.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/testsupport.h"

using namespace modeltest;

namespace {

// Writes the list with the GEO writer and returns the text, or "" when the
// writer fails.
std::string SaveToText(LINKEDLIST* list, double scale, int* result) {
  std::string path = testsupport::TempPath("saved.geo");
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY | FILE_WRITE);
  G3DGEOTOOL tool;
  *result = tool.Save(file, list, 0, scale);
  // The stream is closed before the file is read back by path, since buffered text may not have
  // reached it until then.
  fileSystem.Close(file);
  return testsupport::ReadFile(path);
}

// The reader takes the first corner as the hub of a fan and swaps the other two corners of each
// triangle. A polygon 0 1 2 3 therefore becomes {0, 2, 1} and {0, 3, 2}, not {0, 1, 2} and {0, 2,
// 3}.
TEST(GeoReader, FansAQuadrilateralAgainstItsFileOrder) {
  G3DGEOTOOL tool;
  MeshList meshes;
  ASSERT_EQ(LoadBytes(tool, Data("quad.geo"), &meshes, 1, 2.0), 1);
  ASSERT_EQ(meshes.Count(), 1);
  G3DPOLYHEDRON* mesh = meshes.Mesh(0);
  EXPECT_STREQ(mesh->GetName(), "");
  // The orientation argument of the load, 1 here, ends up in the mesh as it was given.
  EXPECT_EQ(mesh->flipNormals, 1);
  // Axes as they stand, scaled.
  EXPECT_EQ(Point(mesh, 2), (std::array<float, 3>{2, 2, 0}));
  EXPECT_EQ(Triangles(mesh), (Tris{{0, 2, 1}, {0, 3, 2}}));
  // Each triangle points back at its mesh. The second one is checked because it comes from the fan
  // and not straight from the first three corners.
  EXPECT_EQ(mesh->GetGeometryData()->polys[1].object, mesh);
  EXPECT_EQ(mesh->GetGeometryData()->polys[1].texU2, 0.0f);
}

TEST(GeoReader, PassesOverLinesThatAreNotPolygonsAndReadsLargePolygons) {
  G3DGEOTOOL tool;
  MeshList meshes;
  // The default orientation 0 and scale 1.0 apply, so the points below are the numbers of the file
  // itself.
  ASSERT_EQ(LoadBytes(tool, Data("awkward.geo"), &meshes), 1);
  G3DPOLYHEDRON* mesh = meshes.Mesh(0);
  ASSERT_EQ(mesh->GetGeometryData()->numPoints, 6);
  EXPECT_EQ(Point(mesh, 1), (std::array<float, 3>{1.5f, 0, 0}));
  EXPECT_EQ(Point(mesh, 4), (std::array<float, 3>{-25, 0.5f, 7}));
  // Skipped: "2 0 1 7", a count followed by its line end, a line of words,
  // "1 5 9". Read: a triangle, one after a tab, a pentagon and a last
  // polygon without colour or line end.
  EXPECT_EQ(Triangles(mesh), (Tris{{0, 2, 1}, {0, 3, 2}, {0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {3, 5, 4}}));

  // More vertices than the old records held: a 20-gon is 18 triangles.
  std::string big = "3DG1\n20\n";
  // All the points lie on one line. That is enough here, as only the indices of the fan are
  // checked.
  for (int i = 0; i < 20; ++i)
    big += std::to_string(i) + " 0 0\n";
  big += "20";
  for (int i = 0; i < 20; ++i)
    big += " " + std::to_string(i);
  // The last number of a polygon line is its colour and not another corner.
  big += " 1\n";
  MeshList large;
  ASSERT_EQ(LoadBytes(tool, big, &large), 1);
  Tris fan = Triangles(large.Mesh(0));
  // A polygon of n corners gives n - 2 triangles. Triangle k of the fan, counted from 1, is {0, k
  // + 1, k}, so number 18 is {0, 19, 18}.
  ASSERT_EQ(fan.size(), 18u);
  EXPECT_EQ(fan.back(), (std::array<int, 3>{0, 19, 18}));
}

TEST(GeoReader, HeaderAndEmptyPolygonSection) {
  // Only the first four characters of the header count, so "3DG1more" passes while "3DG2" and the
  // shorter "3DG" fail. A file with points and no polygons is still a mesh. The second case names
  // point 0 three times, and such a collapsed triangle is accepted.
  const struct {
    const char* file;
    int result;
    int polys;
  } cases[] = {
      {"3DG1\n1\n1 2 3\n", 1, 0},
      {"3DG1more\n1\n1 2 3\n3 0 0 0 1\n", 1, 1},
      {"3DG2\n1\n1 2 3\n", 0, 0},
      {"3DG\n1\n1 2 3\n", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    G3DGEOTOOL tool;
    MeshList meshes;
    EXPECT_EQ(LoadBytes(tool, c.file, &meshes), c.result) << c.file;
    // The result doubles as the expected number of meshes: 1 for a load that worked, 0 for one
    // that failed.
    ASSERT_EQ(meshes.Count(), c.result) << c.file;
    // After a failed load Mesh(0) is null, so the polygon count is looked at only on success.
    if (c.result == 1) {
      EXPECT_EQ(meshes.Mesh(0)->GetGeometryData()->numPolys, c.polys) << c.file;
    }
  }
}

TEST(GeoReader, FailsCleanlyOnDamagedFiles) {
  // Three points allow the indices 0 to 2, so 3 is already too large. 1e39 is a valid number in
  // the text but lies above the largest float, about 3.4e38.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"index past the points", "3DG1\n3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3 7\n"},
      {"negative index", "3DG1\n3\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2 7\n"},
      {"file ends in an index list", "3DG1\n3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 7\n4 0 1"},
      {"index that is no number", "3DG1\n3\n0 0 0\n1 0 0\n0 1 0\n3 0 x 2 7\n"},
      {"file ends in the points", "3DG1\n3\n0 0 0\n1 0 0\n0 1"},
      {"point count the file cannot hold", "3DG1\n2000000000\n0 0 0\n"},
      {"negative point count", "3DG1\n-3\n0 0 0\n"},
      {"no point count", "3DG1\nthree\n"},
      {"coordinate out of range", "3DG1\n1\n1e39 0 0\n"},
  };
  for (const auto& c : cases) {
    G3DGEOTOOL tool;
    MeshList meshes;
    EXPECT_EQ(LoadBytes(tool, c.file, &meshes), 0) << c.what;
    // No half-read mesh may reach the list. The case that ends in an index list has a complete
    // triangle before the damage, and even that one is dropped.
    EXPECT_EQ(meshes.Count(), 0) << c.what;
  }
}

TEST(GeoWriter, WritesScaledPointsAndTrianglesAndReadsBackReversed) {
  G3DGEOTOOL tool;
  MeshList meshes;
  // The reader turns these two polygons into {0, 2, 1} and {1, 3, 2}, which is the order the
  // writer puts out below.
  ASSERT_EQ(LoadBytes(tool, "3DG1\n4\n2 4 6\n0 0 0\n1 0 0\n0.1 0 0\n3 0 1 2 1\n3 1 2 3 1\n", &meshes), 1);
  Tris loaded = Triangles(meshes.Mesh(0));
  int result = 0;
  std::string text = SaveToText(&meshes.list, 0.5, &result);
  ASSERT_EQ(result, 1);
  // Points are multiplied by the scale and printed with six decimals: 2 4 6 at 0.5 gives 1 2 3.
  // The colour 1 of the input is not kept; both triangles are written with 15.
  EXPECT_EQ(text, "3DG1\n4\n1.000000 2.000000 3.000000\n0.000000 0.000000 0.000000\n"
                  "0.500000 0.000000 0.000000\n0.050000 0.000000 0.000000\n"
                  "3 0 2 1 15\n3 1 3 2 15\n");

  MeshList again;
  // Scale 1.0 this time, so that the points can be compared for equality. 0.1 survives because the
  // text 0.100000 reads back as the same float.
  ASSERT_EQ(LoadBytes(tool, SaveToText(&meshes.list, 1.0, &result), &again), 1);
  Tris reloaded = Triangles(again.Mesh(0));
  ASSERT_EQ(reloaded.size(), loaded.size());
  // The writer keeps the corner order of the mesh and the reader swaps it again, so one trip
  // through the file reverses each triangle.
  for (size_t i = 0; i < loaded.size(); ++i)
    EXPECT_EQ(reloaded[i], (std::array<int, 3>{loaded[i][0], loaded[i][2], loaded[i][1]}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Point(again.Mesh(0), i), Point(meshes.Mesh(0), i));
}

TEST(GeoWriter, RefusesWhatItCannotWrite) {
  int result = 1;
  MeshList empty;
  SaveToText(&empty.list, 1.0, &result);
  EXPECT_EQ(result, 0);

  G3DGEOTOOL tool;
  MeshList pointsOnly;
  // The reader accepts a file without polygons, but the writer refuses the mesh made from it.
  ASSERT_EQ(LoadBytes(tool, "3DG1\n1\n1 2 3\n", &pointsOnly), 1);
  SaveToText(&pointsOnly.list, 1.0, &result);
  EXPECT_EQ(result, 0);

  MeshList plain; // an object that is not a mesh
  G3DOBJECT* object = new G3DOBJECT;
  // The list holds the object from here on; the test never deletes it itself.
  plain.list.AddObject(object);
  SaveToText(&plain.list, 1.0, &result);
  EXPECT_EQ(result, 0);
}

} // namespace
