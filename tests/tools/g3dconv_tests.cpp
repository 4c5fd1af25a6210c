// The g3dconv tool as a user runs it: reports on hand-made files and on the
// shared 3DS fixtures, conversions read back, and its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"
#include "tests/support/jsonvalue.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::RunProgram;

std::string Data(const std::string& name) { return CORV_TEST_DATA_DIR "/modelio/" + name; }

struct MeshList {
  LINKEDLIST list;
  ~MeshList() { list.ClearAllNode(); }
  std::vector<G3DPOLYHEDRON*> Meshes() const {
    std::vector<G3DPOLYHEDRON*> out;
    for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next)
      out.push_back(static_cast<G3DPOLYHEDRON*>(node->object));
    return out;
  }
};

TEST(G3dconv, ReportsFormatObjectsCountsBoxAndMapping) {
  auto run = RunProgram(G3DCONV_EXE, {"info", Data("scene.asc")});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.output.find("format: ASC\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("objects: 2\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("object 1 \"Pyramid\": 4 points, 4 triangles, box (0, 0, 0) to (2, 2, 2), mapped\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("object 2 \"Quad\": 4 points, 2 triangles, box (-4.5, 3, -2) to (1, 10, 2), not mapped\n"),
            std::string::npos)
      << run.output;

  const struct {
    const char* file;
    const char* format;
  } formats[] = {{"quad.geo", "GEO"}, {"triangle.gem", "GEM"}};
  for (const auto& f : formats) {
    auto result = RunProgram(G3DCONV_EXE, {"info", Data(f.file)});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find(std::string("format: ") + f.format + "\n"), std::string::npos) << result.output;
  }
  auto one = RunProgram(G3DCONV_EXE, {"info", Data("triangle.gem")});
  EXPECT_NE(one.output.find("3 points, 1 triangle, box"), std::string::npos) << one.output;
}

TEST(G3dconv, ReportsEveryThreeDSFixtureAsItsReferenceCountsIt) {
  CORV_REQUIRE_FIXTURES();
  for (const char* folder : {"/real/3ds", "/generated/3ds"})
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixturesDir() + folder)) {
      std::string path = entry.path().string();
      if (path.find(".ref.json") == std::string::npos)
        continue;
      fixtures::JSONVALUE ref = fixtures::ParseJSON(testsupport::ReadFile(path));
      auto run = RunProgram(G3DCONV_EXE, {"info", testsupport::FixturesDir() + "/" + ref["file"].text});
      ASSERT_EQ(run.status, 0) << path << run.error;
      EXPECT_NE(run.output.find("format: 3DS\n"), std::string::npos) << path;
      int number = 0;
      for (const auto& object : ref["objects_in_file_order"].items) {
        if (!object.Has("vertices"))
          continue;
        char line[160];
        int faces = static_cast<int>(object["faces"].number);
        std::snprintf(line, sizeof(line), "object %d \"%s\": %d points, %d triangle%s, box", ++number,
                      object["name"].text.c_str(), static_cast<int>(object["vertices"].number), faces,
                      faces == 1 ? "" : "s");
        EXPECT_NE(run.output.find(line), std::string::npos) << path << "\n" << line << "\n" << run.output;
        bool mapped = object.Has("mapping") && object["mapping"].number > 0;
        size_t at = run.output.find(line);
        if (at != std::string::npos) {
          std::string rest = run.output.substr(at, run.output.find('\n', at) - at);
          EXPECT_EQ(rest.substr(rest.size() - 10) == "not mapped", !mapped) << rest;
        }
      }
      EXPECT_NE(run.output.find("objects: " + std::to_string(number) + "\n"), std::string::npos) << path;
    }
}

TEST(G3dconv, ConvertsTheFirstObjectOrEachObjectToGeo) {
  CORV_REQUIRE_FIXTURES();
  std::string input = testsupport::FixturesDir() + "/real/3ds/jeep1.3ds";
  MeshList original;
  ASSERT_EQ(G3DSYSTEM::Load3DFile(input.c_str(), &original.list, 0, 1.0), 1);
  std::vector<G3DPOLYHEDRON*> meshes = original.Meshes();
  ASSERT_EQ(meshes.size(), 7u);

  std::string output = testsupport::TempPath("jeep.geo");
  auto run = RunProgram(G3DCONV_EXE, {"convert", input, output});
  ASSERT_EQ(run.status, 0) << run.error;
  std::string each = testsupport::TempPath("part.geo");
  auto runEach = RunProgram(G3DCONV_EXE, {"convert", "--each", input, each});
  ASSERT_EQ(runEach.status, 0) << runEach.error;

  for (size_t m = 0; m < meshes.size(); ++m) {
    std::string name = m == 0 ? output : each.substr(0, each.size() - 4) + "-" + std::to_string(m + 1) + ".geo";
    MeshList back;
    ASSERT_EQ(G3DSYSTEM::Load3DFile(name.c_str(), &back.list, 0, 1.0), 1) << name;
    const GEOMETRYDATA* a = meshes[m]->GetGeometryData();
    const GEOMETRYDATA* b = back.Meshes()[0]->GetGeometryData();
    ASSERT_EQ(b->numPoints, a->numPoints) << name;
    ASSERT_EQ(b->numPolys, a->numPolys) << name;
    for (int i = 0; i < a->numPoints; ++i) {
      // Six decimals are what the format keeps.
      EXPECT_NEAR(b->localPoints[i].x, a->localPoints[i].x, 1e-6);
      EXPECT_NEAR(b->localPoints[i].y, a->localPoints[i].y, 1e-6);
      EXPECT_NEAR(b->localPoints[i].z, a->localPoints[i].z, 1e-6);
    }
    for (int i = 0; i < a->numPolys; ++i) {
      EXPECT_EQ(b->polys[i].point[0], a->polys[i].point[0]);
      EXPECT_EQ(b->polys[i].point[1], a->polys[i].point[2]);
      EXPECT_EQ(b->polys[i].point[2], a->polys[i].point[1]);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(each.substr(0, each.size() - 4) + "-8.geo"));
}

TEST(G3dconv, ScalesAndFailsWithoutLeavingFiles) {
  std::string output = testsupport::TempPath("scaled.geo");
  auto run = RunProgram(G3DCONV_EXE, {"convert", "--scale", "0.5", Data("quad.geo"), output});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(testsupport::ReadFile(output).substr(0, 40), "3DG1\n4\n0.000000 0.000000 0.000000\n0.5000");

  std::string bad = testsupport::WriteFile(testsupport::TempPath("letter.txt"), "Dear reader,\n");
  std::string pointsOnly = testsupport::WriteFile(testsupport::TempPath("points.geo"), "3DG1\n1\n0 0 0\n");
  std::string nothing = testsupport::TempPath("nothing.geo");
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"convert", bad, nothing}, 1},
      {{"convert", pointsOnly, nothing}, 1},
      {{"convert", Data("missing.asc"), nothing}, 1},
      {{"info", bad}, 1},
      {{"convert", Data("quad.geo"), testsupport::TempPath("none/x/y.geo")}, 1},
      {{}, 2},
      {{"info"}, 2},
      {{"convert", Data("quad.geo")}, 2},
      {{"convert", "--scale", "big", Data("quad.geo"), nothing}, 2},
      {{"convert", "--fast", Data("quad.geo"), nothing}, 2},
      {{"render", Data("quad.geo")}, 2},
  };
  for (const auto& c : cases) {
    auto result = RunProgram(G3DCONV_EXE, c.args);
    EXPECT_EQ(result.status, c.status) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(nothing));

  auto help = RunProgram(G3DCONV_EXE, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: g3dconv info FILE"), std::string::npos);
}

} // namespace
