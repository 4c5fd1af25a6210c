// G3DMATERIAL and G3DMATERIALLIB: defaults, ownership and look-ups.
#include <gtest/gtest.h>

#include <string>

#include "graphics/animimage.h"
#include "platform/globals.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmateriallib.h"

// Checks a fresh material's values and its name limit, then takes one library from empty through
// filled and replaced to empty again. The library steps build on each other: names and IDs set
// through the returned pointers feed the look-ups after them, so their order matters.
TEST(Material, DefaultsAndNames) {
  G3DMATERIAL m;
  EXPECT_STREQ(m.GetName(), "");
  EXPECT_EQ(m.GetID(), 0);
  EXPECT_EQ(m.GetTexture(), nullptr);
  EXPECT_EQ(m.GetColor(), 0);
  EXPECT_EQ(m.GetBlendLevel(), 0);
  EXPECT_FALSE(m.IsTransparent());
  m.SetFlags(G3D_MATERIAL_TRANSPARENT);
  EXPECT_TRUE(m.IsTransparent());
  // A name of 40 characters is cut to its first 31, not refused.
  m.SetName(std::string(40, 'm').c_str());
  EXPECT_EQ(std::string(m.GetName()), std::string(31, 'm'));
}

TEST(MaterialLib, CreatesReplacesAndFinds) {
  G3DMATERIALLIB lib;
  EXPECT_EQ(lib.GetMaterial(0), nullptr);
  EXPECT_EQ(lib.FindMaterialByName("a"), nullptr);
  ASSERT_EQ(lib.CreateMaterials(3), 1);
  ASSERT_EQ(lib.CreateTextures(1), 1);
  EXPECT_EQ(lib.GetNumMaterials(), 3);
  EXPECT_EQ(lib.GetNumTextures(), 1);
  ASSERT_NE(lib.GetTexture(0), nullptr);
  EXPECT_EQ(lib.GetTexture(0)->GetNumFrames(), 0); // a still texture
  EXPECT_EQ(lib.GetMaterial(-1), nullptr);
  EXPECT_EQ(lib.GetMaterial(3), nullptr);
  EXPECT_EQ(lib.GetTexture(1), nullptr);

  lib.GetMaterial(0)->SetName("glass");
  lib.GetMaterial(1)->SetName("stone");
  lib.GetMaterial(2)->SetName("stone");
  lib.GetMaterial(1)->SetID(7);
  lib.GetMaterial(2)->SetID(7);
  EXPECT_EQ(lib.FindMaterialByName("stone"), lib.GetMaterial(1)); // the first of two
  EXPECT_EQ(lib.FindMaterialByName("Stone"), nullptr);
  EXPECT_EQ(lib.FindMaterialByID(7), lib.GetMaterial(1));
  // Material 0 was never given an ID, so it is found by the default of 0.
  EXPECT_EQ(lib.FindMaterialByID(0), lib.GetMaterial(0));
  EXPECT_EQ(lib.FindMaterialByID(8), nullptr);

  // Creating again replaces the set with default materials.
  ASSERT_EQ(lib.CreateMaterials(1), 1);
  EXPECT_EQ(lib.GetNumMaterials(), 1);
  EXPECT_STREQ(lib.GetMaterial(0)->GetName(), "");
  // A negative count reports failure with 0, yet still drops the one material held before.
  EXPECT_EQ(lib.CreateMaterials(-2), 0);
  EXPECT_EQ(lib.GetNumMaterials(), 0);
  EXPECT_EQ(lib.GetMaterial(0), nullptr);
}
