// G3DCAMERA and G3DLIGHT: absolute placement, the limits a shade table sets
// and the light level of a surface.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/colortable.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"

namespace {

constexpr float LEVEL = 65536.0f;

class LightTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(table.Create(32, 256), 1);
    light.SetShadeTable(&table);
    light.SetPosition(0, 0, -10); // shines along +z onto the origin
  }

  // The level of a surface at the origin whose normal makes the given angle
  // with the light's direction.
  float At(float degrees) {
    double a = degrees * 3.14159265358979 / 180.0;
    // z carries the cosine exactly for 0 and 60 degrees.
    FLPVECTOR normal{static_cast<float>(std::sin(a)), 0.0f,
                     degrees == 60.0f ? 0.5f : static_cast<float>(std::cos(a)), 0};
    FLPVECTOR point{};
    return light.ComputeIntensity(&point, &normal);
  }

  COLORTABLE table;
  G3DLIGHT light;
};

} // namespace

TEST(Camera, SetPositionIsAbsoluteAndRebuildsTheTransform) {
  G3DCAMERA camera;
  G3DLIGHT light;
  for (G3DOBJECT* o : {static_cast<G3DOBJECT*>(&camera), static_cast<G3DOBJECT*>(&light)}) {
    o->SetPosition(10, 0, 0);
    o->SetPosition(10, 0, 0);
    EXPECT_EQ(o->GetWorldPosition().x, 10.0f);
    EXPECT_EQ(o->localToWorld[3][0], 10.0f);
    EXPECT_EQ(o->GetObjectType(), G3D_OBJECT_PLAIN);
  }
}

TEST_F(LightTest, ShadeTableSetsTheRangeAndLaterLimitsClampIt) {
  EXPECT_EQ(light.GetShadeTable(), &table);
  EXPECT_EQ(light.maxIntensity, 32.0f * LEVEL);
  EXPECT_EQ(light.intensityScale, 32.0f * LEVEL);
  EXPECT_EQ(light.minIntensity, 0.0f);

  EXPECT_EQ(At(0), 32.0f * LEVEL);  // square on
  EXPECT_EQ(At(60), 16.0f * LEVEL); // cos 60 = 0.5
  EXPECT_EQ(At(180), 0.0f);         // facing away
  EXPECT_EQ(At(90.0001f), 0.0f);    // just past the edge

  light.SetMaxIntensity(20);
  light.SetMinIntensity(4);
  EXPECT_EQ(At(0), 20.0f * LEVEL);
  EXPECT_EQ(At(60), 16.0f * LEVEL);
  EXPECT_EQ(At(180), 4.0f * LEVEL);
  EXPECT_EQ(At(85), 4.0f * LEVEL); // 32 x 0.087 = 2.8, raised to the minimum

  // A new table resets the limits that were set before it.
  light.SetShadeTable(&table);
  EXPECT_EQ(At(0), 32.0f * LEVEL);
  light.SetShadeTable(nullptr);
  EXPECT_EQ(light.GetShadeTable(), nullptr);
  EXPECT_EQ(At(0), 32.0f * LEVEL); // the limits stay
}

TEST_F(LightTest, TheNormalIsTakenAsItIsAndALightOnThePointGivesTheMinimum) {
  // The world normal of a mesh scaled by 0.5 is half a unit long.
  FLPVECTOR point{};
  FLPVECTOR half{0, 0, 0.5f, 0};
  EXPECT_EQ(light.ComputeIntensity(&point, &half), 16.0f * LEVEL);

  light.SetPosition(0, 0, 0);
  FLPVECTOR normal{0, 0, 1, 0};
  EXPECT_EQ(light.ComputeIntensity(&point, &normal), 0.0f);
  light.SetMinIntensity(3);
  EXPECT_EQ(light.ComputeIntensity(&point, &normal), 3.0f * LEVEL);
}
