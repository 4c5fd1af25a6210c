// G3DPOLYHEDRON and GEOMETRYDATA: arrays, preparation (centre, radius,
// sharing, normals), texture mapping, detail levels, collision and morphing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/globals.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "tests/scene/scenefixtures.h"

using scenefixtures::ExpectNear;
using scenefixtures::MakeMesh;

TEST(GeometryData, CreateFillsZeroedArraysAndDestroyClearsThem) {
  GEOMETRYDATA g;
  ASSERT_EQ(g.CreatePoints(3), 1);
  ASSERT_EQ(g.CreatePolys(2), 1);
  EXPECT_EQ(g.numPoints, 3);
  EXPECT_EQ(g.numPolys, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.pointVisible[i], 0);
    EXPECT_EQ(g.screenPoints[i].y, 0.0f);
  }
  EXPECT_EQ(g.polys[1].object, nullptr);
  EXPECT_EQ(g.polys[1].material, nullptr);
  EXPECT_EQ(g.polyLocalNormals[1].x, 0.0f);
  EXPECT_EQ(g.pointShare, nullptr); // counted only while the normals are made

  g.DestroyPoints();
  EXPECT_EQ(g.numPoints, 0);
  EXPECT_EQ(g.localPoints, nullptr);
  EXPECT_EQ(g.screenPoints, nullptr);
  EXPECT_EQ(g.numPolys, 2); // the triangles are released on their own
  g.DestroyPolys();
  EXPECT_EQ(g.polys, nullptr);
  EXPECT_EQ(g.polyLocalNormals, nullptr);
}

TEST(GeometryData, CountsThatCannotBeAllocatedFailAndLeaveNoArrays) {
  // Counts come from model files, so nonsense must fail cleanly, and a
  // failed create must not leave the previous arrays behind a stale count.
  for (int count : {-1, -100000, GEOMETRY_MAX_COUNT + 1, 0x7fffffff}) {
    SCOPED_TRACE(count);
    GEOMETRYDATA g;
    ASSERT_EQ(g.CreatePoints(4), 1);
    ASSERT_EQ(g.CreatePolys(4), 1);
    errorHandler.SetError(ERROR_NONE);
    EXPECT_EQ(g.CreatePoints(count), 0);
    EXPECT_EQ(g.CreatePolys(count), 0);
    EXPECT_EQ(errorHandler.GetError(), ERROR_MEMORY);
    EXPECT_EQ(g.numPoints, 0);
    EXPECT_EQ(g.numPolys, 0);
    EXPECT_EQ(g.localPoints, nullptr);
    EXPECT_EQ(g.polys, nullptr);
  }
  GEOMETRYDATA empty;
  EXPECT_EQ(empty.CreatePoints(0), 1);
  EXPECT_EQ(empty.CreatePolys(0), 1);
}

TEST(Polyhedron, ConstructionAndGeometryCreation) {
  G3DPOLYHEDRON mesh;
  EXPECT_EQ(mesh.GetObjectType(), G3D_OBJECT_POLYHEDRON);
  EXPECT_EQ(mesh.GetCurDetail(), 2);
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(mesh.GetDetailData(level)->shadeFlags, level);
    EXPECT_EQ(mesh.GetDetailData(level)->faceFlags, level);
  }
  EXPECT_EQ(mesh.GetDetailData(-1), nullptr);
  EXPECT_EQ(mesh.GetDetailData(3), nullptr);

  ASSERT_EQ(mesh.CreateGeometryData(3, 2), 1);
  EXPECT_EQ(mesh.GetGeometryData()->polys[0].object, &mesh);
  EXPECT_EQ(mesh.GetGeometryData()->polys[1].object, &mesh);
  int counter = 5;
  mesh.CountShapes(&counter);
  EXPECT_EQ(counter, 7);

  // One part failing empties both, so a loader sees one clean failure.
  EXPECT_EQ(mesh.CreateGeometryData(3, -1), 0);
  EXPECT_EQ(mesh.GetGeometryData()->numPoints, 0);
  EXPECT_EQ(mesh.GetGeometryData()->numPolys, 0);
}

TEST(Polyhedron, FaceNormalsFollowTheWindingAndFlip) {
  for (int flip : {0, 1}) {
    SCOPED_TRACE(flip);
    std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    mesh->SetFlipNormals(flip);
    mesh->Init();
    const GEOMETRYDATA* g = mesh->GetGeometryData();
    float z = flip ? -1.0f : 1.0f;
    ExpectNear(g->polyLocalNormals[0], 0, 0, z); // tip: point 0 + normal
    // Every point is used by the one triangle, so its normal is the face's.
    ExpectNear(g->localNormals[1], 1, 0, z);
  }
}

TEST(Polyhedron, PointNormalsAverageTheSharingFaces) {
  // Triangle 0 faces +z, triangle 1 faces +y; points 0 and 1 are shared,
  // point 4 is used by no triangle and is moved off the origin.
  std::unique_ptr<G3DPOLYHEDRON> mesh(
      MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}}, {{0, 1, 2}, {0, 3, 1}}));
  GEOMETRYDATA* g = mesh->GetGeometryData();
  mesh->CountPointShare();
  ASSERT_NE(g->pointShare, nullptr);
  EXPECT_EQ(g->pointShare[0], 2);
  EXPECT_EQ(g->pointShare[1], 2);
  EXPECT_EQ(g->pointShare[2], 1);
  EXPECT_EQ(g->pointShare[4], 0);
  mesh->Init();
  EXPECT_EQ(g->pointShare, nullptr); // released with the normals made
  ExpectNear(g->polyLocalNormals[1], 0, 1, 0);
  ExpectNear(g->localNormals[0], 0, 0.70710677f, 0.70710677f);
  ExpectNear(g->localNormals[1], 1, 0.70710677f, 0.70710677f);
  ExpectNear(g->localNormals[2], 0, 1, 1);
  ExpectNear(g->localNormals[3], 0, 1, 1);
  ExpectNear(g->localNormals[4], 5, 5, 5); // no normal: the tip is the point

  // Init can run again (after a morph, say) without accumulating old sums.
  mesh->Init();
  ExpectNear(g->localNormals[0], 0, 0.70710677f, 0.70710677f);
}

TEST(Polyhedron, CentreIsTheMiddleOfTheBoxAndRadiusReachesChildren) {
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{2, -4, 1}, {6, 0, 1}, {4, 4, 9}}, {{0, 1, 2}}));
  mesh->ComputeCenter();
  ExpectNear(mesh->GetLocalCenter(), 4, 0, 5);
  EXPECT_FLOAT_EQ(mesh->ComputeRadius(), std::sqrt(4.0f + 16.0f + 16.0f));

  G3DPOLYHEDRON* child = MakeMesh({{100, 0, 5}, {102, 0, 5}}, {});
  mesh->GetChildren()->AddObject(child);
  mesh->Init(); // centres the child too
  ExpectNear(child->GetLocalCenter(), 101, 0, 5);
  // Child radius 1 plus the 97 between the centres.
  EXPECT_FLOAT_EQ(mesh->ComputeRadius(), 98.0f);
  EXPECT_FLOAT_EQ(mesh->radius, 98.0f);

  G3DPOLYHEDRON empty;
  empty.localCenter.x = 3;
  empty.ComputeCenter();
  EXPECT_EQ(empty.GetLocalCenter().x, 3.0f);
  EXPECT_EQ(empty.ComputeRadius(), 0.0f);
}

TEST(Polyhedron, MapTextureGivesEveryTriangleTheSameScaledCoordinates) {
  struct Case {
    float in;
    float stored;
  };
  // Above 1 only the fraction is kept; 1 itself and negatives stay.
  const Case cases[] = {{1.5f, 8355840.0f}, {1.0f, 16711680.0f},  {0.25f, 4177920.0f},
                        {2.0f, 0.0f},       {-0.5f, -8355840.0f}, {0.0f, 0.0f}};
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    mesh->MapTexture(c.in, 0.0f, 0.0f, 1.0f, 3.75f, c.in);
    for (int i = 0; i < 2; ++i) {
      const G3DPOLY& p = mesh->GetGeometryData()->polys[i];
      EXPECT_EQ(p.texU0, c.stored);
      EXPECT_EQ(p.texV0, 0.0f);
      EXPECT_EQ(p.texV1, 16711680.0f);
      EXPECT_EQ(p.texU2, 0.75f * 255.0f * 65536.0f);
      EXPECT_EQ(p.texV2, c.stored);
    }
  }
}

TEST(Polyhedron, DetailLevelIsTheFirstThatReachesTheDistance) {
  G3DPOLYHEDRON mesh;
  // By default only level 2 is ever chosen, up to the default drawing range.
  mesh.SetDetailData(10.0f);
  EXPECT_EQ(mesh.GetCurDetail(), 2);
  mesh.SetDetailData(64001.0f);
  EXPECT_EQ(mesh.GetCurDetail(), G3D_DETAIL_NONE);

  mesh.GetDetailData(0)->maxDistance = 100.0f;
  mesh.GetDetailData(1)->maxDistance = 500.0f;
  mesh.GetDetailData(2)->maxDistance = 1000.0f;
  struct Case {
    float distance;
    int level;
  };
  for (Case c : {Case{0.0f, 0}, Case{100.0f, 0}, Case{100.5f, 1}, Case{500.0f, 1}, Case{1000.0f, 2},
                 Case{1000.5f, G3D_DETAIL_NONE}}) {
    mesh.SetDetailData(c.distance);
    EXPECT_EQ(mesh.GetCurDetail(), c.level) << c.distance;
  }

  mesh.SetShadeFlags(1, 2);
  mesh.SetFaceFlags(1, 0);
  mesh.SetShadeFlags(7, 2); // ignored
  EXPECT_EQ(mesh.GetDetailData(1)->shadeFlags, 2);
  EXPECT_EQ(mesh.GetDetailData(1)->faceFlags, 0);
}

// A wall of two triangles in the plane z = 100, x and y from -50 to 50, as
// the camera meets it when flying along +z.
class CollisionTest : public ::testing::Test {
protected:
  void SetUp() override {
    wall.reset(
        MakeMesh({{-50, -50, 100}, {50, -50, 100}, {50, 50, 100}, {-50, 50, 100}}, {{0, 1, 2}, {0, 2, 3}}));
    wall->Init();
    FLPMATRIX identity;
    InitMatrix(identity);
    wall->TransformLocalToWorld(identity);
    wall->ComputeRadius();
  }

  int Check(FLPVECTOR from, FLPVECTOR to, int limit, float reach = 1.6f, float margin = 10.0f) {
    int counter = 0;
    wall->CheckCollision(from, to, hits, &counter, limit, reach, margin);
    return counter;
  }

  std::unique_ptr<G3DPOLYHEDRON> wall;
  G3DHIT hits[5];
};

TEST_F(CollisionTest, AStepTowardsTheWallHitsWithinReach) {
  // From z = 80 a step of 20 reaches the plane at t = 1 (exactly at the
  // wall); both triangles' boxes cover the centre.
  EXPECT_EQ(Check({0, 0, 80}, {0, 0, 100}, 5), 2);
  EXPECT_EQ(hits[0].shape, &wall->GetGeometryData()->polys[0]);
  EXPECT_FLOAT_EQ(hits[0].t, 1.0f);
  EXPECT_EQ(hits[1].shape, &wall->GetGeometryData()->polys[1]);

  // The reach looks further than the step: at z = 70 the plane is at t = 1.5.
  EXPECT_EQ(Check({0, 0, 70}, {0, 0, 90}, 5), 2);
  EXPECT_FLOAT_EQ(hits[0].t, 1.5f);
  // At z = 60 it is at t = 2, beyond the reach.
  EXPECT_EQ(Check({0, 0, 60}, {0, 0, 80}, 5), 0);
  // Moving away: t is negative.
  EXPECT_EQ(Check({0, 0, 90}, {0, 0, 70}, 5), 0);
}

TEST_F(CollisionTest, TheHitLimitStopsInTheMiddleOfTheMesh) {
  hits[1].shape = nullptr;
  EXPECT_EQ(Check({0, 0, 80}, {0, 0, 100}, 1), 1);
  EXPECT_EQ(hits[1].shape, nullptr);
  int counter = 1;
  wall->CheckCollision({0, 0, 80}, {0, 0, 100}, hits, &counter, 1, 1.6f, 10.0f);
  EXPECT_EQ(counter, 1); // already at the limit: nothing is tested
}

TEST_F(CollisionTest, ParallelMovesBoxesAndMarginsDecideMisses) {
  // A move parallel to the wall never meets its plane.
  EXPECT_EQ(G3DPOLYHEDRON::ComputeTforPoly(0, 0, 1, -100, {0, 0, 80}, {10, 0, 0}), -1.0f);
  EXPECT_EQ(Check({0, 0, 95}, {20, 0, 95}, 5), 0);
  // Beside the wall (both triangles' boxes span x -50 to 50): the hit point
  // counts within the margin of 10 at x = 55 but not at x = 65, though both
  // starts lie inside the rough box.
  EXPECT_EQ(Check({55, 0, 80}, {55, 0, 100}, 5), 2);
  EXPECT_EQ(Check({65, 0, 80}, {65, 0, 100}, 5), 0);
  EXPECT_EQ(Check({60, 0, 80}, {60, 0, 100}, 5), 0); // the widened box is open
  // Both ends outside the rough box around the bounding sphere: no test.
  EXPECT_EQ(Check({0, 0, -100}, {0, 0, 300}, 5), 0);
}

TEST(Polyhedron, WarpMovesByWholeStepsAndStopsBeforeTheLast) {
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}));
  GEOMETRYDATA target;
  target.CreatePoints(2); // fewer points than the mesh is allowed
  target.localPoints[0] = FLPVECTOR{8, 0, 0, 0};
  target.localPoints[1] = FLPVECTOR{4, 4, -4, 0};

  EXPECT_EQ(mesh->CreateMorphData(&target, 0), 0);
  EXPECT_EQ(mesh->GetMorphData(), nullptr);
  ASSERT_EQ(mesh->CreateMorphData(&target, 4), 1);
  ExpectNear(mesh->GetMorphData()->deltas[0], 2, 0, 0);

  // Ten steps asked, three possible: 3 x delta, and the morph is complete.
  mesh->Warp(10);
  const FLPVECTOR* p = mesh->GetGeometryData()->localPoints;
  ExpectNear(p[0], 6, 0, 0);
  ExpectNear(p[1], 4, 3, -3);
  ExpectNear(p[2], 0, 8, 0); // beyond the target's points
  EXPECT_EQ(mesh->GetMorphData(), nullptr);
  mesh->Warp(1);
  ExpectNear(p[0], 6, 0, 0);

  // Single steps: current counts 1, 2, 3 and the record goes at the third.
  ASSERT_EQ(mesh->CreateMorphData(&target, 4), 1); // deltas from (6,0,0)
  mesh->Warp(1);
  EXPECT_EQ(mesh->GetMorphData()->current, 1);
  mesh->Warp(0);
  mesh->Warp(-3);
  EXPECT_EQ(mesh->GetMorphData()->current, 1);
  mesh->Warp(2);
  EXPECT_EQ(mesh->GetMorphData(), nullptr);
  ExpectNear(p[0], 7.5f, 0, 0);

  // A target with more points than the mesh cannot be morphed to.
  GEOMETRYDATA bigger;
  bigger.CreatePoints(4);
  EXPECT_EQ(mesh->CreateMorphData(&bigger, 4), 0);
  EXPECT_EQ(mesh->GetMorphData(), nullptr);
}
