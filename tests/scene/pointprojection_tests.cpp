// POINTPROJECTION: points projected four at a time hold, bit for bit, what
// projecting them one by one gives, in every mode and on the edges of each
// rule (a point on the light, at camera depth 0, on the cueing and haze
// depths, levels past both limits, numbers that are not finite).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "graphics/colortable.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/pointprojection.h"

namespace {

struct CLOUD {
  std::vector<FLPVECTOR> local;
  std::vector<FLPPOINT> tips;
};

// Points whose world position is their model position (the mesh matrix is
// the identity) and whose camera position is that too, so that each edge is
// placed exactly; then random ones, carried by a turned matrix.
CLOUD MakeCloud(const FLPVECTOR& lightAt, float depthScale, float hazeScale) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CLOUD c;
  auto add = [&](FLPVECTOR p, FLPVECTOR normal) {
    c.local.push_back(p);
    c.tips.push_back(FLPVECTOR{p.x + normal.x, p.y + normal.y, p.z + normal.z, 0});
  };
  const FLPVECTOR up{0, 0, -1, 0}, away{0, 0, 1, 0};
  add(lightAt, up);                // on the light: the direction is not normalised
  add({10, 5, 0, 0}, up);          // camera depth 0, projected at 0.1
  add({-3, 2, -0.0f, 0}, up);      // -0 too
  add({4, -4, depthScale, 0}, up); // on the cueing depth: not cued
  add({4, -4, std::nextafter(depthScale, inf), 0}, up);
  add({1, 1, hazeScale, 0}, up); // on the haze depth: the top level
  add({1, 1, std::nextafter(hazeScale, inf), 0}, up);
  add({2, 3, 40, 0}, away);              // facing away from the light: the least level
  add({2, 3, 40, 0}, {0, 0, -1e6f, 0});  // far past the greatest level
  add({2, 3, 40, 0}, {0, 0, -1e-9f, 0}); // below the least level
  add({2, 3, -40, 0}, up);               // behind the camera
  add({nan, 1, 50, 0}, up);
  add({1, 1, inf, 0}, up);
  add({1e30f, -1e30f, 5, 0}, up);
  add({3, 3, 30, 0}, {nan, 0, 0, 0});
  add({0, 0, 1e-30f, 0}, {0, 0, -1e-30f, 0}); // tiny depth and normal
  std::mt19937 random(3);
  auto pick = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  for (int i = 0; i < 203; ++i)
    add({pick(-300, 300), pick(-300, 300), pick(-50, 600), 0}, {pick(-1, 1), pick(-1, 1), pick(-1, 1), 0});
  return c;
}

// The same bits, or both not a number: which NaN an operation yields is
// the compiler's choice (it may move a negation), and every later use
// (truncation, range tests, depth keys) treats all NaNs alike.
bool Same(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

} // namespace

TEST(PointProjection, FourAtATimeHoldWhatOneByOneGives) {
  COLORTABLE shades;
  shades.Create(32, 256);
  G3DLIGHT light;
  light.SetPosition(-120, 80, 30);
  light.SetShadeTable(&shades);
  light.intensityScale = 30.0f * 65536.0f;
  light.SetMinIntensity(4);
  light.SetMaxIntensity(28);
  // Depths d whose 1 / d times d is not 1, so that the edge rules show.
  const float depthScale = 110.0f, hazeScale = 107.0f;
  const CLOUD cloud = MakeCloud(light.GetWorldPosition(), depthScale, hazeScale);
  const int n = static_cast<int>(cloud.local.size());

  FLPMATRIX identity, turned, view;
  InitMatrix(identity);
  InitMatrix(turned);
  RotateYXZ(turned, 20.0f, 35.0f, 10.0f);
  Translate(turned, 10, -5, 260);
  InitMatrix(view);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    order[static_cast<size_t>(i)] = (i * 37) % n; // not in point order
  // With a least level below 0 a face turned from the light (which takes
  // the least level) differs from one merely dim (held at it).
  for (const float least : {4.0f, -5.0f})
    for (const FLPMATRIX* m : {&identity, &turned})
      for (int mode = 0; mode < 16; ++mode) {
        light.SetMinIntensity(least);
        const bool gouraud = mode & 1, depthCue = mode & 2, haze = mode & 4, hazeLevels = mode & 8;
        SCOPED_TRACE(testing::Message()
                     << "least " << least << " matrix " << (m == &turned) << " mode " << mode);
        POINTPROJECTION p;
        p.local = cloud.local.data();
        p.tips = cloud.tips.data();
        p.m = m;
        p.view = &view;
        p.light = gouraud ? &light : nullptr;
        p.gouraud = gouraud;
        p.depthCue = depthCue;
        p.haze = haze;
        p.depthScale = depthScale;
        p.hazeScale = hazeScale;
        p.hazeTop = hazeLevels ? 15.0f : 0.0f;
        p.viewDistance = 420.0f;
        p.centerX = 512.0f;
        p.centerY = 384.0f;
        // Both start from the same kept levels (depth cueing scales a kept
        // level when there is no light).
        std::vector<G3DSCREENPOINT> one(static_cast<size_t>(n)), four(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          one[static_cast<size_t>(i)].shade = four[static_cast<size_t>(i)].shade =
              1000.0f * static_cast<float>(i);
          one[static_cast<size_t>(i)].haze = four[static_cast<size_t>(i)].haze = -1.0f;
        }
        std::vector<G3DCAMERAPOINT> cameraOne(static_cast<size_t>(n)), cameraFour(static_cast<size_t>(n));
        p.screen = one.data();
        p.camera = cameraOne.data();
        for (int i : order)
          p(i);
        p.screen = four.data();
        p.camera = cameraFour.data();
        p.Many(order.data(), n);
        for (int i = 0; i < n; ++i) {
          SCOPED_TRACE(i);
          const G3DSCREENPOINT &a = one[static_cast<size_t>(i)], &b = four[static_cast<size_t>(i)];
          const G3DCAMERAPOINT &ca = cameraOne[static_cast<size_t>(i)],
                               &cb = cameraFour[static_cast<size_t>(i)];
          const float pairs[7][2] = {{a.x, b.x},       {a.y, b.y},   {a.z, b.z},  {a.shade, b.shade},
                                     {a.haze, b.haze}, {ca.x, cb.x}, {ca.y, cb.y}};
          for (int f = 0; f < 7; ++f)
            ASSERT_TRUE(Same(pairs[f][0], pairs[f][1]))
                << "field " << f << ": " << pairs[f][0] << " " << pairs[f][1];
        }
      }
}
