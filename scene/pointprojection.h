// POINTPROJECTION: one visible point of a frame carried to the camera and
// the screen, with its light and haze levels; the same for every point,
// whichever loop asks, and on x86 four points at a time with the same values.
#pragma once

#include "scene/flpmatrix.h"
#include "scene/flppoint.h"
#include "scene/flpvector.h"
#include "scene/g3dcamerapoint.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dscreenpoint.h"

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <xmmintrin.h>
#define CORV_PROJECTION_VECTORS 1
#else
#define CORV_PROJECTION_VECTORS 0
#endif

struct POINTPROJECTION {
  const FLPVECTOR* local = nullptr;
  const FLPPOINT* tips = nullptr;
  const FLPMATRIX* m = nullptr;
  const FLPMATRIX* view = nullptr;
  const G3DLIGHT* light = nullptr; // set when gouraud
  G3DSCREENPOINT* screen = nullptr;
  G3DCAMERAPOINT* camera = nullptr;
  bool gouraud = false, depthCue = false, haze = false;
  float depthScale = 0, hazeScale = 0, hazeTop = 0, viewDistance = 0, centerX = 0, centerY = 0;

  [[gnu::always_inline]] void operator()(int i) const {
    const FLPVECTOR world = TransformPoint(local[i], *m);
    G3DSCREENPOINT& s = screen[i];
    if (gouraud) {
      const FLPVECTOR normal = TransformTip(tips[i], *m, world);
      s.shade = light->ComputeIntensity(&world, &normal);
    }
    FLPVECTOR p = TransformPoint(world, *view);
    if (p.z == 0.0f)
      p.z = 0.1f;
    float inverse = 1.0f / p.z;
    if (depthCue && p.z > depthScale)
      s.shade = inverse * depthScale * s.shade;
    if (haze)
      s.haze = p.z <= hazeScale ? hazeTop * 65536.0f : inverse * 65536.0f * hazeScale * hazeTop;
    s.x = viewDistance * inverse * p.x + centerX;
    s.y = -viewDistance * inverse * p.y + centerY;
    s.z = p.z;
    camera[i].x = p.x;
    camera[i].y = p.y;
  }

  // The points index[0..count), each as operator() projects it: four at a
  // time in the lanes of a register, every operation the scalar one in the
  // same order (no contraction, no reciprocal estimates), so every lane
  // holds the scalar value; the rest one by one.
  void Many(const int* index, int count) const {
    int k = 0;
#if CORV_PROJECTION_VECTORS
    for (; k + 4 <= count; k += 4)
      Four(index + k);
#endif
    for (; k < count; ++k)
      (*this)(index[k]);
  }

#if CORV_PROJECTION_VECTORS
  [[gnu::always_inline]] static __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
  }

  // ((x m0c + y m1c) + z m2c) + m3c, TransformPoint's order.
  [[gnu::always_inline]] static __m128 Column(const FLPMATRIX& a, int c, __m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(a[0][c])), _mm_mul_ps(y, _mm_set1_ps(a[1][c]))),
                   _mm_mul_ps(z, _mm_set1_ps(a[2][c]))),
        _mm_set1_ps(a[3][c]));
  }

  // G3DLIGHT::ComputeIntensity of four points (x, y, z) with their normals
  // (nx, ny, nz), in lanes: the direction from the light, normalised unless
  // its length is 0, against the normal, then the limits in its order.
  [[gnu::always_inline]] static __m128 IntensityLanes(const G3DLIGHT& light, __m128 x, __m128 y, __m128 z,
                                                      __m128 nx, __m128 ny, __m128 nz) {
    const FLPVECTOR& at = light.worldPosition;
    __m128 dx = _mm_sub_ps(x, _mm_set1_ps(at.x));
    __m128 dy = _mm_sub_ps(y, _mm_set1_ps(at.y));
    __m128 dz = _mm_sub_ps(z, _mm_set1_ps(at.z));
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    const __m128 zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), length);
    dx = Select(zero, dx, _mm_mul_ps(dx, inverse));
    dy = Select(zero, dy, _mm_mul_ps(dy, inverse));
    dz = Select(zero, dz, _mm_mul_ps(dz, inverse));
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, nx), _mm_mul_ps(dy, ny)), _mm_mul_ps(dz, nz));
    const __m128 least = _mm_set1_ps(light.minIntensity), most = _mm_set1_ps(light.maxIntensity);
    const __m128 scaled = _mm_mul_ps(_mm_set1_ps(light.intensityScale), d);
    __m128 level = Select(_mm_cmpgt_ps(scaled, most), most, scaled);
    level = Select(_mm_cmplt_ps(scaled, least), least, level);
    return Select(_mm_cmplt_ps(d, _mm_setzero_ps()), least, level);
  }

  void Four(const int* index) const {
    const int i0 = index[0], i1 = index[1], i2 = index[2], i3 = index[3];
    __m128 lx = _mm_loadu_ps(&local[i0].x), ly = _mm_loadu_ps(&local[i1].x);
    __m128 lz = _mm_loadu_ps(&local[i2].x), lw = _mm_loadu_ps(&local[i3].x);
    _MM_TRANSPOSE4_PS(lx, ly, lz, lw);
    const FLPMATRIX& w = *m;
    const __m128 wx = Column(w, 0, lx, ly, lz), wy = Column(w, 1, lx, ly, lz), wz = Column(w, 2, lx, ly, lz);
    alignas(16) float shade[4], hazeLevel[4], sx[4], sy[4], pz[4], px[4], py[4];
    __m128 level = _mm_setzero_ps();
    if (gouraud) {
      const __m128 tx = _mm_setr_ps(tips[i0].x, tips[i1].x, tips[i2].x, tips[i3].x);
      const __m128 ty = _mm_setr_ps(tips[i0].y, tips[i1].y, tips[i2].y, tips[i3].y);
      const __m128 tz = _mm_setr_ps(tips[i0].z, tips[i1].z, tips[i2].z, tips[i3].z);
      // TransformTip: the carried tip minus the carried point.
      const __m128 nx = _mm_sub_ps(Column(w, 0, tx, ty, tz), wx);
      const __m128 ny = _mm_sub_ps(Column(w, 1, tx, ty, tz), wy);
      const __m128 nz = _mm_sub_ps(Column(w, 2, tx, ty, tz), wz);
      level = IntensityLanes(*light, wx, wy, wz, nx, ny, nz);
    } else if (depthCue) {
      // Depth cueing scales the level the point keeps.
      level = _mm_setr_ps(screen[i0].shade, screen[i1].shade, screen[i2].shade, screen[i3].shade);
    }
    const FLPMATRIX& v = *view;
    const __m128 cx = Column(v, 0, wx, wy, wz), cy = Column(v, 1, wx, wy, wz);
    __m128 cz = Column(v, 2, wx, wy, wz);
    cz = Select(_mm_cmpeq_ps(cz, _mm_setzero_ps()), _mm_set1_ps(0.1f), cz);
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), cz);
    if (depthCue) {
      const __m128 cued = _mm_mul_ps(_mm_mul_ps(inverse, _mm_set1_ps(depthScale)), level);
      level = Select(_mm_cmpgt_ps(cz, _mm_set1_ps(depthScale)), cued, level);
    }
    _mm_store_ps(shade, level);
    if (haze) {
      const __m128 top = _mm_set1_ps(hazeTop);
      const __m128 far =
          _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(inverse, _mm_set1_ps(65536.0f)), _mm_set1_ps(hazeScale)), top);
      _mm_store_ps(hazeLevel, Select(_mm_cmple_ps(cz, _mm_set1_ps(hazeScale)),
                                     _mm_mul_ps(top, _mm_set1_ps(65536.0f)), far));
    }
    _mm_store_ps(
        sx, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(viewDistance), inverse), cx), _mm_set1_ps(centerX)));
    _mm_store_ps(sy, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-viewDistance), inverse), cy),
                                _mm_set1_ps(centerY)));
    _mm_store_ps(pz, cz);
    _mm_store_ps(px, cx);
    _mm_store_ps(py, cy);
    const bool shaded = gouraud || depthCue;
    for (int k = 0; k < 4; ++k) {
      const int i = index[k];
      G3DSCREENPOINT& s = screen[i];
      if (shaded)
        s.shade = shade[k];
      if (haze)
        s.haze = hazeLevel[k];
      s.x = sx[k];
      s.y = sy[k];
      s.z = pz[k];
      camera[i].x = px[k];
      camera[i].y = py[k];
    }
  }
#endif
};
