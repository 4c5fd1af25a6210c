// The g3dconv tool as a user runs it: reports on hand-made files and on the
// shared 3DS fixtures, conversions read back (3DS files through both the
// system's reader and the importer), merging, centring and fitting, what it
// says a target cannot hold, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dassimptool.h"
#include "modelio/g3dmeshedit.h"

#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"
#include "tests/support/jsonvalue.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::RunProgram;

// The folder and "/modelio/" are joined as adjacent literals at compile time, so
// CORV_TEST_DATA_DIR must be a string literal.
std::string Data(const std::string& name) {
  return CORV_TEST_DATA_DIR "/modelio/" + name;
}

// Keeps the loaded models for the length of a scope and clears the list when it ends. Pointers
// obtained from Meshes, and the geometry reached through them, are to be used only while the
// MeshList lives.
struct MeshList {
  LINKEDLIST list;
  ~MeshList() { list.ClearAllNode(); }
  // Walks the list from its head, so the vector keeps list order. The cast is unchecked: the list
  // may hold nothing but G3DPOLYHEDRON objects.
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
  // The search text runs from the object number to the line end, so a changed count, corner or
  // mapping word fails. "mapped" directly after the box and comma cannot match a line that says
  // "not mapped".
  EXPECT_NE(
      run.output.find("object 1 \"Pyramid\": 4 points, 4 triangles, box (0, 0, 0) to (2, 2, 2), mapped\n"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(
                "object 2 \"Quad\": 4 points, 2 triangles, box (-4.5, 3, -2) to (1, 10, 2), not mapped\n"),
            std::string::npos)
      << run.output;

  const struct {
    const char* file;
    const char* format;
  } formats[] = {{"quad.geo", "GEO"}, {"triangle.gem", "GEM"}};
  for (const auto& f : formats) {
    auto result = RunProgram(G3DCONV_EXE, {"info", Data(f.file)});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find(std::string("format: ") + f.format + "\n"), std::string::npos)
        << result.output;
  }
  // One triangle must be reported in the singular, "1 triangle", without the s.
  auto one = RunProgram(G3DCONV_EXE, {"info", Data("triangle.gem")});
  EXPECT_NE(one.output.find("3 points, 1 triangle, box"), std::string::npos) << one.output;
}

TEST(G3dconv, ReportsEveryThreeDSFixtureAsItsReferenceCountsIt) {
  CORV_REQUIRE_FIXTURES();
  for (const char* folder : {"/real/3ds", "/generated/3ds"})
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixturesDir() + folder)) {
      std::string path = entry.path().string();
      // The loop is driven by the reference files; each one names its model in "file", given
      // relative to the fixtures root.
      if (path.find(".ref.json") == std::string::npos)
        continue;
      fixtures::JSONVALUE ref = fixtures::ParseJSON(testsupport::ReadFile(path));
      auto run = RunProgram(G3DCONV_EXE, {"info", testsupport::FixturesDir() + "/" + ref["file"].text});
      ASSERT_EQ(run.status, 0) << path << run.error;
      EXPECT_NE(run.output.find("format: 3DS\n"), std::string::npos) << path;
      // Counts only objects that have vertices, because info is expected to number only those. If
      // the second of three objects had none, the third would be looked for as "object 2".
      int number = 0;
      for (const auto& object : ref["objects_in_file_order"].items) {
        if (!object.Has("vertices"))
          continue;
        char line[160];
        int faces = static_cast<int>(object["faces"].number);
        // The text stops at "box" because the corners are not compared here. The number is raised
        // inside the call, so it happens once for each object with vertices.
        std::snprintf(line, sizeof(line), "object %d \"%s\": %d points, %d triangle%s, box", ++number,
                      object["name"].text.c_str(), static_cast<int>(object["vertices"].number), faces,
                      faces == 1 ? "" : "s");
        EXPECT_NE(run.output.find(line), std::string::npos) << path << "\n" << line << "\n" << run.output;
        bool mapped = object.Has("mapping") && object["mapping"].number > 0;
        // Cuts out the rest of the reported line, from the match up to its newline, so that the
        // mapping word is taken from this object and not from a later one.
        size_t at = run.output.find(line);
        if (at != std::string::npos) {
          std::string rest = run.output.substr(at, run.output.find('\n', at) - at);
          // "not mapped" is exactly ten characters, so the last ten decide. A mapped object's line
          // ends in ", mapped" and its last ten characters differ.
          EXPECT_EQ(rest.substr(rest.size() - 10) == "not mapped", !mapped) << rest;
        }
      }
      // After the loop the number is the count of objects with vertices, which must equal the
      // total that info prints.
      EXPECT_NE(run.output.find("objects: " + std::to_string(number) + "\n"), std::string::npos) << path;
    }
}

TEST(G3dconv, ConvertsTheFirstObjectOrEachObjectToGeo) {
  CORV_REQUIRE_FIXTURES();
  std::string input = testsupport::FixturesDir() + "/real/3ds/jeep1.3ds";
  MeshList original;
  // The model as the system's reader sees it is the yardstick for the files written below.
  ASSERT_EQ(G3DSYSTEM::Load3DFile(input.c_str(), &original.list, 0, 1.0), 1);
  std::vector<G3DPOLYHEDRON*> meshes = original.Meshes();
  ASSERT_EQ(meshes.size(), 7u);

  std::string output = testsupport::TempPath("jeep.geo");
  auto run = RunProgram(G3DCONV_EXE, {"convert", input, output});
  ASSERT_EQ(run.status, 0) << run.error;
  std::string each = testsupport::TempPath("part.geo");
  // With --each the objects go to numbered files derived from the target name, while the plain
  // conversion above writes only the first object to the name as given.
  auto runEach = RunProgram(G3DCONV_EXE, {"convert", "--each", input, each});
  ASSERT_EQ(runEach.status, 0) << runEach.error;

  // Object 0 is checked in the plain conversion's file, the others in the --each files. For m = 1
  // the four characters of ".geo" are cut from the name and "-2.geo" is added, giving part-2.geo;
  // m = 6 gives part-7.geo.
  for (size_t m = 0; m < meshes.size(); ++m) {
    std::string name =
        m == 0 ? output : each.substr(0, each.size() - 4) + "-" + std::to_string(m + 1) + ".geo";
    MeshList back;
    ASSERT_EQ(G3DSYSTEM::Load3DFile(name.c_str(), &back.list, 0, 1.0), 1) << name;
    const GEOMETRYDATA* a = meshes[m]->GetGeometryData();
    const GEOMETRYDATA* b = back.Meshes()[0]->GetGeometryData();
    // The counts are asserted before the loops because those index both models by the original's
    // counts.
    ASSERT_EQ(b->numPoints, a->numPoints) << name;
    ASSERT_EQ(b->numPolys, a->numPolys) << name;
    for (int i = 0; i < a->numPoints; ++i) {
      // Six decimals are what the format keeps.
      EXPECT_NEAR(b->localPoints[i].x, a->localPoints[i].x, 1e-6);
      EXPECT_NEAR(b->localPoints[i].y, a->localPoints[i].y, 1e-6);
      EXPECT_NEAR(b->localPoints[i].z, a->localPoints[i].z, 1e-6);
    }
    for (int i = 0; i < a->numPolys; ++i) {
      // The first corner stays and the other two come back exchanged: a triangle (4, 5, 6) is read
      // from the GEO file as (4, 6, 5). A change to the winding in either the writer or the reader
      // breaks this.
      EXPECT_EQ(b->polys[i].point[0], a->polys[i].point[0]);
      EXPECT_EQ(b->polys[i].point[1], a->polys[i].point[2]);
      EXPECT_EQ(b->polys[i].point[2], a->polys[i].point[1]);
    }
  }
  // The model has seven objects, so an eighth file would mean that the numbering ran too far.
  EXPECT_FALSE(std::filesystem::exists(each.substr(0, each.size() - 4) + "-8.geo"));
}

TEST(G3dconv, ScalesAndFailsWithoutLeavingFiles) {
  std::string output = testsupport::TempPath("scaled.geo");
  auto run = RunProgram(G3DCONV_EXE, {"convert", "--scale", "0.5", Data("quad.geo"), output});
  ASSERT_EQ(run.status, 0) << run.error;
  // Forty characters cover the signature, the point count, the first point and the start of the
  // second point's x: 5 + 2 + 27 + 6. The cut falls inside the number 0.500000, which shows both
  // the scale and the six decimals.
  EXPECT_EQ(testsupport::ReadFile(output).substr(0, 40), "3DG1\n4\n0.000000 0.000000 0.000000\n0.5000");

  std::string bad = testsupport::WriteFile(testsupport::TempPath("letter.txt"), "Dear reader,\n");
  // Has a proper signature and one point but no triangles, so it fails for want of faces and not
  // for an unknown format.
  std::string pointsOnly = testsupport::WriteFile(testsupport::TempPath("points.geo"), "3DG1\n1\n0 0 0\n");
  std::string nothing = testsupport::TempPath("nothing.geo");
  // Status 1 stands for a file that cannot be read, converted or written, status 2 for a command
  // line that makes no sense. An empty argument list belongs to the second kind.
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
    // The empty argument list has no first element to print, hence the test before args[0].
    EXPECT_EQ(result.status, c.status) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_FALSE(result.error.empty());
  }
  // Several failing conversions above share this target, so a single check after the loop covers
  // them.
  EXPECT_FALSE(std::filesystem::exists(nothing));

  auto help = RunProgram(G3DCONV_EXE, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: g3dconv info FILE"), std::string::npos);
}

} // namespace

namespace {

// The original model, and a 3DS file of it read back through the system's
// reader and through the importer.
struct ROUNDTRIP {
  MeshList original, ours, imported;
};

// Joins the triangles of the meshes into one sequence, in list order and then in file order, so
// that two readings of a model can be compared index by index without regard to object boundaries.
// The pointers lead into the meshes and end with the MeshList.
std::vector<const G3DPOLY*> Triangles(const MeshList& meshes) {
  std::vector<const G3DPOLY*> all;
  for (G3DPOLYHEDRON* mesh : meshes.Meshes())
    for (int t = 0; t < mesh->GetGeometryData()->numPolys; ++t)
      all.push_back(&mesh->GetGeometryData()->polys[t]);
  return all;
}

// A triangle holds point numbers, not coordinates, so the corner is looked up in the mesh its
// object member points back to. That pointer must therefore be set, and k must be 0, 1 or 2.
const FLPVECTOR& Corner(const G3DPOLY* poly, int k) {
  return static_cast<G3DPOLYHEDRON*>(poly->object)->GetGeometryData()->localPoints[poly->point[k]];
}

// Mapping values are fixed-point numbers with 65536 to the texel, so a 64th of a texel is 1024.
constexpr float kTexelTolerance = 65536.0f / 64.0f;

// What the system's reader makes of a mapping value as a 3DS file stores it.
float FoldedTexels(double texels, bool flip) {
  // The file's scale makes 255 texels equal 1.0, and v runs the other way. A value of 51 texels is
  // stored as 0.2 for u and as 0.8 for v. The division is done in double and narrowed once, to the
  // single precision the file keeps.
  float stored = static_cast<float>(flip ? 1.0 - texels / (255.0 * 65536.0) : texels / (255.0 * 65536.0));
  // Sending the fraction through the reader's own conversion saves the test from holding a second
  // copy of its rules.
  return G3D3DSTOOL::ConvertMapping(stored);
}

} // namespace

TEST(G3dconv, EveryFixtureModelConvertsToThreeDSThatBothReadersReadBack) {
  CORV_REQUIRE_FIXTURES();
  const std::string root = testsupport::FixturesDir() + "/real/models/";
  const char* const models[] = {
      "obj/box.obj",
      "obj/cornell_box.obj",
      "obj/concave_polygon.obj",
      "obj/spider/spider.obj",
      "gltf/BoxTextured/BoxTextured.gltf",
      "gltf/BoxTextured.glb",
      "gltf/BoxTextured_embedded.gltf",
      "gltf/Mesh_PrimitiveMode_04.gltf",
      "gltf/hostile/IndexOutOfRange.gltf",
      "ply/cube.ply",
      "ply/cube_uv.ply",
      "ply/cube_binary.ply",
      "stl/Spider_binary.stl",
      "stl/sphereWithHole.stl",
      "stl/triangle_with_two_solids.stl",
      "dae/ConcavePolygon.dae",
      "dae/cube_tristrips.dae",
      "dae/cube_with_2UVs.DAE",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    const std::string input = root + model;
    const std::string output = testsupport::TempPath("roundtrip.3ds");
    auto run = RunProgram(G3DCONV_EXE, {"convert", input, output});
    ASSERT_EQ(run.status, 0) << run.error;
    ROUNDTRIP r;
    G3DASSIMPTOOL importer;
    // The inputs are OBJ, glTF, PLY, STL and DAE files, so the reference comes from the importer.
    // The 3DS output is then read twice, by the system's reader and by the same importer.
    ASSERT_EQ(importer.LoadFile(input.c_str(), &r.original.list, 0, 1.0), 1);
    ASSERT_EQ(G3DSYSTEM::Load3DFile(output.c_str(), &r.ours.list, 0, 1.0), 1);
    ASSERT_EQ(importer.LoadFile(output.c_str(), &r.imported.list, 0, 1.0), 1) << importer.GetError();
    const auto a = Triangles(r.original), b = Triangles(r.ours), c = Triangles(r.imported);
    // Equal counts must be certain before the loop, which uses the original's index for all three
    // vectors.
    ASSERT_EQ(b.size(), a.size());
    ASSERT_EQ(c.size(), a.size());
    for (size_t t = 0; t < a.size(); ++t) {
      // Taken from the mesh that owns this triangle, since one model may mix mapped and unmapped
      // objects.
      const bool mapped = G3DMESHEDIT::IsMapped(static_cast<G3DPOLYHEDRON*>(a[t]->object));
      const float ua[3] = {a[t]->texU0, a[t]->texU1, a[t]->texU2},
                  va[3] = {a[t]->texV0, a[t]->texV1, a[t]->texV2};
      const float ub[3] = {b[t]->texU0, b[t]->texU1, b[t]->texU2},
                  vb[3] = {b[t]->texV0, b[t]->texV1, b[t]->texV2};
      const float uc[3] = {c[t]->texU0, c[t]->texU1, c[t]->texU2},
                  vc[3] = {c[t]->texV0, c[t]->texV1, c[t]->texV2};
      for (int k = 0; k < 3; ++k) {
        const FLPVECTOR &p = Corner(a[t], k), &q = Corner(b[t], k), &s = Corner(c[t], k);
        // The allowed error grows with the size of the coordinates, as single-precision rounding
        // does, but never falls below 1e-5. A corner at (100, 200, 300) may be off by 600 x 1e-5 =
        // 0.006.
        const double tolerance = 1e-5 * std::fmax(1.0, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        ASSERT_NEAR(q.x, p.x, tolerance) << "triangle " << t;
        ASSERT_NEAR(q.y, p.y, tolerance) << "triangle " << t;
        ASSERT_NEAR(q.z, p.z, tolerance) << "triangle " << t;
        ASSERT_NEAR(s.x, p.x, tolerance) << "triangle " << t;
        ASSERT_NEAR(s.y, p.y, tolerance) << "triangle " << t;
        ASSERT_NEAR(s.z, p.z, tolerance) << "triangle " << t;
        // The importer gets the mapping back as it was; the system's reader
        // as it reads any 3DS file's values (within a 64th of a texel: the
        // file keeps single-precision fractions).
        ASSERT_NEAR(uc[k], ua[k], kTexelTolerance) << "triangle " << t;
        ASSERT_NEAR(vc[k], va[k], kTexelTolerance) << "triangle " << t;
        // An unmapped triangle must read back as plain 0. Folding its values would not do as an
        // expectation, because a v of 0 would be turned into a stored 1.0 first.
        ASSERT_NEAR(ub[k], mapped ? FoldedTexels(ua[k], false) : 0.0f, kTexelTolerance) << "triangle " << t;
        ASSERT_NEAR(vb[k], mapped ? FoldedTexels(va[k], true) : 0.0f, kTexelTolerance) << "triangle " << t;
      }
    }
  }
}

TEST(G3dconv, MergeCenterAndFitMakeOneObjectOfTheGivenSize) {
  CORV_REQUIRE_FIXTURES();
  const std::string input = testsupport::FixturesDir() + "/real/models/obj/cornell_box.obj";
  const std::string output = testsupport::TempPath("merged.3ds");
  // All three edits in one run: the objects become one, the box is moved to the origin and then
  // its largest side is brought to 10.
  auto run = RunProgram(G3DCONV_EXE, {"convert", "--merge", "--center", "--fit", "10", input, output});
  ASSERT_EQ(run.status, 0) << run.error;
  MeshList back;
  ASSERT_EQ(G3DSYSTEM::Load3DFile(output.c_str(), &back.list, 0, 1.0), 1);
  const auto meshes = back.Meshes();
  ASSERT_EQ(meshes.size(), 1u) << "eight objects joined into one";
  const GEOMETRYDATA* data = meshes[0]->GetGeometryData();
  EXPECT_EQ(data->numPolys, 36);
  // The limits start outside the model, so the first point replaces them. With no points they
  // would stay as they are: their sums would still be 0, but the size check below would fail.
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < data->numPoints; ++i) {
    const float c[3] = {data->localPoints[i].x, data->localPoints[i].y, data->localPoints[i].z};
    for (int k = 0; k < 3; ++k)
      low[k] = std::fmin(low[k], c[k]), high[k] = std::fmax(high[k], c[k]);
  }
  // The box was 556 x 548.8 x 559.2: z is the largest extent.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(low[k] + high[k], 0.0f, 1e-4) << "centred on axis " << k;
  // A scale of 10 / 559.2 brings the largest extent to 10.
  EXPECT_NEAR(high[2] - low[2], 10.0f, 1e-4);
  // The same factor must apply to x: 556 x 10 / 559.2 is about 9.943. Fitting each axis on its own
  // would give 10 here and distort the model.
  EXPECT_NEAR(high[0] - low[0], 10.0f * 556.0f / 559.2f, 1e-3);
}

TEST(G3dconv, SaysWhatTheTargetCannotHoldAndRefusesOtherFormats) {
  CORV_REQUIRE_FIXTURES();
  const std::string spider = testsupport::FixturesDir() + "/real/models/obj/spider/spider.obj";
  // Losses are notes on standard error and not failures: the status stays 0 although the mapping
  // and most objects are dropped.
  auto geo = RunProgram(G3DCONV_EXE, {"convert", spider, testsupport::TempPath("spider.geo")});
  EXPECT_EQ(geo.status, 0) << geo.error;
  EXPECT_NE(geo.error.find("GEO has no mapping values: mapping dropped"), std::string::npos) << geo.error;
  // One written and 18 dropped make the 19 objects that info reports for the same file further
  // down.
  EXPECT_NE(geo.error.find("GEO holds one object: only \"HLeib01\" written, 18 dropped"), std::string::npos)
      << geo.error;
  // Once merged there is a single object, so nothing is left out and the note about dropped
  // objects must be missing.
  auto merged = RunProgram(G3DCONV_EXE, {"convert", "--merge", spider, testsupport::TempPath("whole.geo")});
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.error.find("GEO holds one object"), std::string::npos) << merged.error;
  // The upper-case extension must select 3DS as well, and the empty error output shows that no
  // loss was reported.
  auto threeDS = RunProgram(G3DCONV_EXE, {"convert", spider, testsupport::TempPath("spider.3DS")});
  EXPECT_EQ(threeDS.status, 0);
  EXPECT_EQ(threeDS.error, "") << "3DS holds every object and its mapping";

  const std::string refused = testsupport::TempPath("jeep.obj");
  // OBJ can be read but not written, so the target's extension is a usage error with status 2, and
  // no file may be created.
  auto other = RunProgram(G3DCONV_EXE, {"convert", spider, refused});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.error.find("writes GEO (.geo) or 3DS (.3ds) files only"), std::string::npos) << other.error;
  EXPECT_FALSE(std::filesystem::exists(refused));

  auto info = RunProgram(G3DCONV_EXE, {"info", spider});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("format: OBJ (through the model importer)\nobjects: 19\n"), std::string::npos)
      << info.output;
  // The comma and space after the name show that more textures follow on the same line.
  EXPECT_NE(info.output.find("textures: .\\wal67ar_small.jpg, "), std::string::npos) << info.output;
  auto crash =
      RunProgram(G3DCONV_EXE,
                 {"info", testsupport::FixturesDir() +
                              "/real/models/ply/hostile/crash-30d6d0f7c529b3b66b4131700b7a4580cd7082df.ply"});
  // A crash while reading the model must reach the user as an ordinary failure, with status 1 and
  // a message, and not end the tool itself.
  EXPECT_EQ(crash.status, 1);
  EXPECT_NE(crash.error.find("crashed"), std::string::npos) << crash.error;
}
