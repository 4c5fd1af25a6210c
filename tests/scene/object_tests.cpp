// G3DOBJECT and LINKEDLIST: transforms, visibility, hierarchy and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/g3dmath.h"
#include "scene/g3dobject.h"
#include "tests/scene/scenefixtures.h"

namespace {

// Counts destructions so that ownership can be checked.
class COUNTEDOBJECT : public G3DOBJECT {
public:
  explicit COUNTEDOBJECT(int* deaths) : deaths(deaths) {}
  ~COUNTEDOBJECT() override { ++*deaths; }
  int* deaths;
};

G3DVIEW MakeView() {
  G3DVIEW view = scenefixtures::MakeView();
  view.nearClipZ = 10.0f;
  return view;
}

} // namespace

TEST(LinkedList, AddDiscardRemoveAndClear) {
  int deaths = 0;
  LINKEDLIST list;
  COUNTEDOBJECT* a = new COUNTEDOBJECT(&deaths);
  COUNTEDOBJECT* b = new COUNTEDOBJECT(&deaths);
  COUNTEDOBJECT* c = new COUNTEDOBJECT(&deaths);
  ASSERT_EQ(list.AddObject(a), 1);
  ASSERT_EQ(list.AddObject(b), 1);
  ASSERT_EQ(list.AddObject(c), 1);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.GetHead()->object, a);
  EXPECT_EQ(list.tail->object, c);
  EXPECT_EQ(list.GetHead()->next->prev, list.GetHead());

  // Discarding the middle node links its neighbours; node and object survive.
  LISTOBJECT* middle = list.GetHead()->next;
  list.DiscardNode(middle);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.GetHead()->next->object, c);
  EXPECT_EQ(list.tail->prev->object, a);
  EXPECT_EQ(middle->prev, nullptr);
  EXPECT_EQ(middle->next, nullptr);
  delete middle;
  EXPECT_EQ(deaths, 0);

  // A node whose object was cleared leaves that object alive in ClearAllNode.
  list.GetHead()->object = nullptr;
  list.ClearAllNode();
  EXPECT_EQ(deaths, 1); // c only
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.tail, nullptr);
  delete a;
  delete b;
}

TEST(LinkedList, OnlyNodeAndDestructorKeepObjects) {
  int deaths = 0;
  COUNTEDOBJECT* a = new COUNTEDOBJECT(&deaths);
  {
    LINKEDLIST list;
    list.AddObject(a);
    LISTOBJECT* only = list.GetHead();
    list.DiscardNode(only);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    delete only;
    list.AddObject(a);
    list.AddObject(a);
  } // the destructor removes nodes, never objects
  EXPECT_EQ(deaths, 0);
  delete a;
  EXPECT_EQ(deaths, 1);
}

TEST(Object, NamesAreCutToThirtyOneCharacters) {
  G3DOBJECT o;
  EXPECT_STREQ(o.GetName(), "");
  o.SetName(std::string(100, 'n').c_str());
  EXPECT_EQ(std::string(o.GetName()), std::string(31, 'n'));
  o.SetName("cube");
  EXPECT_STREQ(o.GetName(), "cube");
}

TEST(Object, RotateAccumulatesAndMoveDropsTheRotation) {
  G3DOBJECT o;
  o.Rotate(0, 10, 0);
  o.Rotate(0, 10, 0);
  EXPECT_EQ(o.GetAngle().y, 20.0f);
  FLPMATRIX expected;
  InitMatrix(expected);
  RotateXYZ(expected, 0, 20, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(o.localToWorld[r][c], expected[r][c]);

  o.Move(5, 0, 0);
  EXPECT_EQ(o.localToWorld[0][0], 1.0f);
  EXPECT_EQ(o.localToWorld[0][2], 0.0f);
  EXPECT_EQ(o.GetWorldPosition().x, 5.0f);
}

TEST(Object, ChildrenFollowTheParentTransform) {
  G3DOBJECT* parent = new G3DOBJECT;
  G3DOBJECT* child = new G3DOBJECT;
  child->SetPosition(1, 0, 0);
  parent->GetChildren()->AddObject(child);
  parent->SetScaleFactor(2.0f);
  parent->Move(10, 0, 0);
  // The child's matrix is its rotation x the parent's, then its own scale and
  // translation: the parent's transform applies first, the child's own
  // position is added after it.
  EXPECT_EQ(parent->GetWorldPosition().x, 10.0f);
  EXPECT_EQ(child->GetWorldPosition().x, 11.0f);
  delete parent; // destroys the child too
}

TEST(Object, SearchesAreDepthFirstInListOrder) {
  G3DOBJECT root;
  G3DOBJECT* a = new G3DOBJECT;
  G3DOBJECT* a1 = new G3DOBJECT;
  G3DOBJECT* b = new G3DOBJECT;
  a->SetID(7);
  a1->SetID(7);
  b->SetID(7);
  a1->SetName("deep");
  b->SetName("deep");
  a->GetChildren()->AddObject(a1);
  root.GetChildren()->AddObject(a);
  root.GetChildren()->AddObject(b);
  EXPECT_EQ(root.FindObjectByID(7), a);
  EXPECT_EQ(root.FindObjectByName("deep"), a1);
  EXPECT_EQ(root.FindObjectByName("Deep"), nullptr);
  EXPECT_EQ(root.FindObjectByID(0), &root);
}

TEST(Object, RadiusReachesTheFarthestChildSphere) {
  G3DOBJECT root;
  G3DOBJECT* a = new G3DOBJECT;
  G3DOBJECT* b = new G3DOBJECT;
  a->SetPosition(3, 4, 0);
  b->SetPosition(0, 0, 2);
  root.GetChildren()->AddObject(a);
  root.GetChildren()->AddObject(b);
  root.Init();
  EXPECT_EQ(root.ComputeRadius(), 5.0f);
  EXPECT_EQ(root.radius, 5.0f);
  G3DOBJECT lone;
  EXPECT_EQ(lone.ComputeRadius(), 0.0f);
}

TEST(Object, ClipObjectCases) {
  G3DVIEW view = MakeView();
  struct Case {
    const char* what;
    float x, y, z, radius, maxDistance;
    int visible;
  };
  const Case cases[] = {
      {"centre ahead", 0, 0, 100, 0, 64000, 1},
      {"point at z 0 with positive near z", 0, 0, 0, 0, 64000, 0},
      {"sphere reaching past the near plane", 0, 0, 5, 10, 64000, 1},
      {"beyond the visible distance", 0, 0, 1000, 10, 500, 0},
      {"near side just at the visible distance", 0, 0, 510, 10, 500, 1},
      {"off the right edge", 400, 0, 100, 0, 64000, 0},
      {"just inside the right edge", 159, 0, 100, 0, 64000, 1},
      {"above the top edge", 0, 101, 100, 0, 64000, 0},
      {"half-size square still overlapping", 0, 120, 100, 60, 64000, 1},
  };
  for (const Case& c : cases) {
    G3DOBJECT o;
    o.cameraCenter.x = c.x;
    o.cameraCenter.y = c.y;
    o.cameraCenter.z = c.z;
    o.radius = c.radius;
    o.SetMaxVisibleDistance(c.maxDistance);
    o.flags = 1;
    EXPECT_EQ(o.ClipObject(&view), c.visible) << c.what;
    EXPECT_EQ(o.IsObjectVisible(), c.visible) << c.what;
  }
}

TEST(Object, InvisibleParentSkipsItsChildren) {
  G3DVIEW view = MakeView();
  G3DOBJECT root;
  G3DOBJECT* child = new G3DOBJECT;
  child->SetPosition(0, 0, 100);
  root.GetChildren()->AddObject(child);
  root.Init();
  FLPMATRIX id;
  InitMatrix(id);
  root.TransformLocalToWorld(id);
  child->flags = 0;

  // Root at z 0 (behind the near plane): the child is not processed.
  root.TransformWorldToCamera(id, &view);
  EXPECT_EQ(root.IsObjectVisible(), 0);
  EXPECT_EQ(child->IsObjectVisible(), 0);

  // Viewed from 100 units back, both pass.
  FLPMATRIX view100;
  InitMatrix(view100);
  Translate(view100, 0, 0, 100);
  root.TransformWorldToCamera(view100, &view);
  EXPECT_EQ(root.IsObjectVisible(), 1);
  EXPECT_EQ(child->IsObjectVisible(), 1);
  // A plain object's centre is its position, carried by a matrix that holds
  // the position already: 100 + 100, then 100 more from the view.
  EXPECT_EQ(child->cameraCenter.z, 300.0f);
}

TEST(Object, CollisionOfPlainObjectsStopsAtTheLimit) {
  // A plain object only forwards to its children, and only below the limit.
  G3DOBJECT root;
  G3DHIT hits[2];
  int counter = 2;
  root.CheckCollision(FLPVECTOR{}, FLPVECTOR{}, hits, &counter, 2, 1.6f, 10.0f);
  EXPECT_EQ(counter, 2);
  int shapes = 0;
  root.CountNumShapes(&shapes);
  EXPECT_EQ(shapes, 0);
}
