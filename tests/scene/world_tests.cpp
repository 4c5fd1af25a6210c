// G3DWORLD: ownership, preparation order, counting, searching and the
// collision test over all objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/g3dmath.h"
#include "scene/g3dworld.h"
#include "tests/scene/scenefixtures.h"

using scenefixtures::MakeMesh;

namespace {

// A mesh that records the order of the calls the world makes.
class TRACEDMESH : public G3DPOLYHEDRON {
public:
  // The two points lie 4 apart on the x axis, so the mesh has its centre at x = 2 and a radius of
  // 2. Both pointers are borrowed: the trace and the counter must outlive the world that deletes
  // the mesh.
  TRACEDMESH(std::vector<char>* trace, int* deaths) : trace(trace), deaths(deaths) {
    CreateGeometryData(2, 1);
    geometry.localPoints[0] = FLPVECTOR{0, 0, 0, 0};
    geometry.localPoints[1] = FLPVECTOR{4, 0, 0, 0};
    geometry.polys[0].point[1] = 1;
  }
  ~TRACEDMESH() override { ++*deaths; }
  void Init() override {
    // The letter goes in before the base class runs, so a parent's letter stands ahead of those
    // its children add in the same step.
    trace->push_back('I');
    G3DPOLYHEDRON::Init();
  }
  void UpdateLocalToWorld() override {
    trace->push_back('T');
    G3DPOLYHEDRON::UpdateLocalToWorld();
  }
  float ComputeRadius() override {
    trace->push_back('R');
    return G3DPOLYHEDRON::ComputeRadius();
  }
  std::vector<char>* trace;
  int* deaths;
};

} // namespace

TEST(World, AnEmptyWorldHasNothing) {
  G3DWORLD world;
  G3DHIT hits[5];
  EXPECT_EQ(world.Init(), 1);
  EXPECT_EQ(world.CountNumShapes(), 0);
  EXPECT_EQ(world.FindObjectByName("Light01"), nullptr);
  EXPECT_EQ(world.FindObjectByID(0), nullptr);
  EXPECT_EQ(world.CheckCollision({0, 0, 0}, {0, 0, 20}, hits, 5, 1.6f, 10.0f), 0);
  EXPECT_EQ(world.AddObject(nullptr), 0);
}

TEST(World, PreparesEachObjectInOrderAndDestroysThemAll) {
  std::vector<char> trace;
  int deaths = 0;
  {
    G3DWORLD world;
    TRACEDMESH* a = new TRACEDMESH(&trace, &deaths);
    TRACEDMESH* b = new TRACEDMESH(&trace, &deaths);
    TRACEDMESH* child = new TRACEDMESH(&trace, &deaths);
    b->GetChildren()->AddObject(child);
    a->SetPosition(10, 0, 0);
    EXPECT_EQ(world.AddObject(a), 1);
    EXPECT_EQ(world.AddObject(b), 1);
    // Drops whatever the setup calls recorded, so that the string below comes from Init alone.
    trace.clear();
    world.Init();
    // Object by object: centre (Init), first transform, radius; a child is
    // prepared inside its parent's steps.
    EXPECT_EQ(std::string(trace.begin(), trace.end()), "ITRIITTRR");
    // The centre existed before the transform placed it in the world.
    EXPECT_EQ(a->worldCenter.x, 12.0f);
    // The local centre (0 + 4) / 2 = 2 plus the position 10 gave the 12 above; the radius is the 2
    // from the centre to either point.
    EXPECT_EQ(a->radius, 2.0f);
    EXPECT_EQ(world.CountNumShapes(), 3);
  }
  // Read after the inner block has closed, since the world's destructor does the deleting; the
  // child goes with its parent b.
  EXPECT_EQ(deaths, 3);
}

TEST(World, SearchesTheObjectsInTheOrderTheyWereAdded) {
  G3DWORLD world;
  G3DOBJECT* light = new G3DOBJECT;
  light->SetName("Light01");
  G3DPOLYHEDRON* mesh = MakeMesh({}, {});
  mesh->SetID(1);
  mesh->SetName("Box");
  G3DPOLYHEDRON* inner = MakeMesh({}, {});
  inner->SetID(1);
  inner->SetName("Inner");
  mesh->GetChildren()->AddObject(inner);
  G3DPOLYHEDRON* later = MakeMesh({}, {});
  // Three objects now share ID 1. The search must return the box, which comes before both its
  // child and this one.
  later->SetID(1);
  world.AddObject(light);
  world.AddObject(mesh);
  world.AddObject(later);
  EXPECT_EQ(world.FindObjectByName("Light01"), light);
  EXPECT_EQ(world.FindObjectByName("Inner"), inner);
  EXPECT_EQ(world.FindObjectByName("inner"), nullptr);
  EXPECT_EQ(world.FindObjectByID(1), mesh);
  // The light was given no ID and is expected under 0.
  EXPECT_EQ(world.FindObjectByID(0), light);
}

TEST(World, CollisionCountsHitsOverAllObjectsUpToTheLimit) {
  G3DWORLD world;
  // Two walls across the camera's path at z = 100 and z = 105.
  for (float z : {100.0f, 105.0f})
    world.AddObject(
        MakeMesh({{-50, -50, z}, {50, -50, z}, {50, 50, z}, {-50, 50, z}}, {{0, 1, 2}, {0, 2, 3}}));
  world.Init();
  G3DHIT hits[5];
  // The line x = y = 0 crosses the diagonal that both triangles of a wall share, so each wall
  // counts twice. From z = 90 with a step of 10, t is (100 - 90) / 10 = 1 and (105 - 90) / 10 =
  // 1.5: a hit past the second point still counts.
  EXPECT_EQ(world.CheckCollision({0, 0, 90}, {0, 0, 100}, hits, 5, 1.6f, 10.0f), 4);
  EXPECT_FLOAT_EQ(hits[0].t, 1.0f);
  EXPECT_FLOAT_EQ(hits[3].t, 1.5f);
  EXPECT_EQ(world.CheckCollision({0, 0, 90}, {0, 0, 100}, hits, 3, 1.6f, 10.0f), 3);
  EXPECT_EQ(world.CheckCollision({0, 0, 90}, {0, 0, 100}, hits, 0, 1.6f, 10.0f), 0);
}
