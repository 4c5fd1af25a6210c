// Model file detection and dispatch of the rendering system: the type from
// the first bytes, the reader it selects, and saving under a temporary name.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"
#include "tests/support/testsupport.h"

namespace {

struct MeshList {
  LINKEDLIST list;
  ~MeshList() { list.ClearAllNode(); }
  G3DPOLYHEDRON* First() const {
    return list.GetHead() != nullptr ? static_cast<G3DPOLYHEDRON*>(list.GetHead()->object) : nullptr;
  }
};

std::string Data(const std::string& name) {
  return CORV_TEST_DATA_DIR "/modelio/" + name;
}

int TypeOf(const std::string& contents) {
  std::string path = testsupport::WriteFile(testsupport::TempPath("type.bin"), contents);
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  int type = G3DSYSTEM::Get3DFileType(file);
  fileSystem.Close(file);
  return type;
}

TEST(ModelFileType, FromTheFirstBytes) {
  const struct {
    std::string contents;
    int type;
  } cases[] = {
      {"MM is a text file", G3D_FILE_3DS},
      {"MM", G3D_FILE_3DS},
      {"Ambient light color: Red=1", G3D_FILE_ASC},
      {"Ambien", G3D_FILE_UNKNOWN}, // too short for the second test
      {"ambient light", G3D_FILE_GEM},
      {"3DG1\n0\n", G3D_FILE_GEO},
      {"3DG1xyz", G3D_FILE_GEO},
      {"3DG2\n0\n", G3D_FILE_GEM},
      {"3 1 0\n0 0 0\n", G3D_FILE_GEM},
      {std::string("\x4D\x4D\x10\0\0\0", 6), G3D_FILE_3DS},
      {"M", G3D_FILE_UNKNOWN},
      {"", G3D_FILE_UNKNOWN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeOf(c.contents), c.type) << c.contents;
  EXPECT_EQ(G3DSYSTEM::Get3DFileType(nullptr), G3D_FILE_UNKNOWN);
}

TEST(ModelFileLoad, EachFormatGoesToItsReader) {
  const struct {
    const char* file;
    int points;
    int triangles;
    const char* name;
  } cases[] = {
      {"scene.asc", 4, 4, "Pyramid"}, {"quad.geo", 4, 2, ""},     {"awkward.geo", 6, 6, ""},
      {"quad.gem", 4, 2, ""},         {"triangle.gem", 3, 1, ""},
  };
  for (const auto& c : cases) {
    MeshList meshes;
    ASSERT_EQ(G3DSYSTEM::Load3DFile(Data(c.file).c_str(), &meshes.list, 1, 1.0), 1) << c.file;
    ASSERT_NE(meshes.First(), nullptr);
    EXPECT_EQ(meshes.First()->GetGeometryData()->numPoints, c.points) << c.file;
    EXPECT_EQ(meshes.First()->GetGeometryData()->numPolys, c.triangles) << c.file;
    EXPECT_STREQ(meshes.First()->GetName(), c.name) << c.file;
    EXPECT_EQ(meshes.First()->flipNormals, 1) << c.file;
  }
}

TEST(ModelFileLoad, ThreeDSFixtureThroughTheDispatch) {
  CORV_REQUIRE_FIXTURES();
  // A file without extension is recognised all the same.
  MeshList meshes;
  std::string path = testsupport::FixturesDir() + "/real/3ds/testFormatDetection";
  ASSERT_EQ(G3DSYSTEM::Load3DFile(path.c_str(), &meshes.list, 0, 1.0), 1);
  EXPECT_EQ(meshes.First()->GetGeometryData()->numPoints, 762);
  EXPECT_EQ(meshes.First()->GetGeometryData()->numPolys, 1368);
}

TEST(ModelFileLoad, FailuresLoadNothing) {
  const struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"text starting with MM goes to the 3DS reader", "MM is a text file, not chunks\n"},
      {"empty file", ""},
      {"neither format", "This is a letter, not a model.\n"},
  };
  for (const auto& c : cases) {
    std::string path = testsupport::WriteFile(testsupport::TempPath("bad.model"), c.contents);
    MeshList meshes;
    EXPECT_EQ(G3DSYSTEM::Load3DFile(path.c_str(), &meshes.list, 0, 1.0), 0) << c.what;
    EXPECT_EQ(meshes.list.GetHead(), nullptr) << c.what;
  }
  MeshList meshes;
  EXPECT_EQ(G3DSYSTEM::Load3DFile(testsupport::TempPath("missing.geo").c_str(), &meshes.list, 0, 1.0), 0);
  EXPECT_EQ(G3DSYSTEM::Load3DFile(nullptr, &meshes.list, 0, 1.0), 0);
}

TEST(ModelFileLoad, HandMadeHostileFilesFailCleanly) {
  // Each holds its fault in its first mesh, so nothing at all is appended.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CORV_TEST_DATA_DIR "/modelio/hostile")) {
    MeshList meshes;
    EXPECT_EQ(G3DSYSTEM::Load3DFile(entry.path().c_str(), &meshes.list, 0, 1.0), 0) << entry.path();
    EXPECT_EQ(meshes.list.GetHead(), nullptr) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 10);
}

TEST(ModelFileSave, WritesGeoAndNeverLeavesAHalfWrittenFile) {
  MeshList meshes;
  ASSERT_EQ(G3DSYSTEM::Load3DFile(Data("quad.gem").c_str(), &meshes.list, 0, 1.0), 1);
  std::string target = testsupport::TempPath("saved.geo");
  ASSERT_EQ(G3DSYSTEM::Save3DFile(target.c_str(), &meshes.list, 0, 2.0, G3D_FILE_GEO), 1);
  EXPECT_EQ(testsupport::ReadFile(target), "3DG1\n4\n0.000000 0.000000 0.000000\n2.000000 0.000000 0.000000\n"
                                           "2.000000 2.000000 0.000000\n0.000000 2.000000 0.000000\n"
                                           "3 0 1 2 15\n3 0 2 3 15\n");

  // Formats whose tools cannot write, unknown formats and lists without a
  // mesh all fail, and the file already there stays as it was. (3DS files
  // are written: see tests/tools/g3dconv_tests.cpp.)
  const std::string before = testsupport::ReadFile(target);
  MeshList empty;
  const struct {
    LINKEDLIST* list;
    int format;
  } cases[] = {{&empty.list, G3D_FILE_3DS},
               {&meshes.list, G3D_FILE_ASC},
               {&meshes.list, G3D_FILE_GEM},
               {&meshes.list, 0},
               {&meshes.list, 5},
               {&empty.list, G3D_FILE_GEO}};
  for (const auto& c : cases) {
    EXPECT_EQ(G3DSYSTEM::Save3DFile(target.c_str(), c.list, 0, 1.0, c.format), 0) << c.format;
    EXPECT_EQ(testsupport::ReadFile(target), before) << c.format;
  }
  // No temporary file is left beside the target.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
    files += entry.path().filename().string().rfind("saved.geo", 0) == 0;
  EXPECT_EQ(files, 1);

  EXPECT_EQ(G3DSYSTEM::Save3DFile(testsupport::TempPath("no/such/folder/x.geo").c_str(), &meshes.list, 0, 1.0,
                                  G3D_FILE_GEO),
            0);
}

} // namespace

TEST(ModelFileLoad, TodaysFormatsComeAfterTheSystemsOwn) {
  // A file the detection claims keeps going to its own reader whatever its
  // name; a file of no system format with an importer extension goes to
  // the importer; any other name still ends at the GEM reader.
  const std::string dir = testsupport::FreshDir("dispatch-order");
  const std::string geoAsObj = dir + "/quad.obj";
  std::filesystem::copy_file(Data("quad.geo"), geoAsObj);
  const std::string obj =
      testsupport::WriteFile(dir + "/tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string gemAsTxt = dir + "/quad.txt";
  std::filesystem::copy_file(Data("quad.gem"), gemAsTxt);
  const struct {
    std::string file;
    int points, triangles;
    const char* name;
  } cases[] = {{geoAsObj, 4, 2, ""}, {obj, 3, 1, "Tri"}, {gemAsTxt, 4, 2, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MeshList meshes;
    ASSERT_EQ(G3DSYSTEM::Load3DFile(c.file.c_str(), &meshes.list, 1, 1.0), 1);
    EXPECT_EQ(meshes.First()->GetGeometryData()->numPoints, c.points);
    EXPECT_EQ(meshes.First()->GetGeometryData()->numPolys, c.triangles);
    EXPECT_STREQ(meshes.First()->GetName(), c.name);
    EXPECT_EQ(meshes.First()->flipNormals, 1) << "the orientation reaches every reader";
  }
  // What the importer refuses fails as any model does, its reason on
  // standard error.
  const std::string bad = testsupport::WriteFile(dir + "/bad.obj", "v 0 0 0\nf 1 2 7\n");
  MeshList meshes;
  testing::internal::CaptureStderr();
  EXPECT_EQ(G3DSYSTEM::Load3DFile(bad.c_str(), &meshes.list, 0, 1.0), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("bad.obj: "), std::string::npos) << said;
  EXPECT_EQ(meshes.First(), nullptr);
}
