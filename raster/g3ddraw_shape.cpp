// DrawShape and DrawPoly: one triangle of a mesh, with its colour, material,
// tables and modes, near-plane clipped and projected, handed to the direct
// path; and the wireframe outline. DrawPoly's steps are one function each:
// the tables, the modes, the near-plane code, the screen corners, the fill.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#define CORV_CORNER_VECTORS 1
#else
#define CORV_CORNER_VECTORS 0
#endif

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "raster/fixedpoint.h"
#include "raster/g3ddraw.h"
#include "raster/saferange.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dpoly.h"
#include "scene/g3dpolyhedron.h"

using namespace rasterinternal;

bool G3DDRAW::IsIdentityBlendRow(const uint8_t* row) {
  if (row != knownBlendRow) {
    bool identity = true;
    for (int source = 0; source < 256 && identity; ++source) {
      const uint8_t* entries = row + source * 256;
      uint8_t differs = 0;
      for (int d = 0; d < 256; ++d)
        differs |= static_cast<uint8_t>(entries[d] ^ source);
      identity = differs == 0;
    }
    knownBlendRow = row;
    knownBlendIdentity = identity;
  }
  return knownBlendIdentity;
}

void G3DDRAW::DrawShape(G3DSHAPE* shape) {
  if (shape == nullptr || destination == nullptr)
    return;
  // Within a frame's shapes the viewport was taken at their start.
  if (!keepLooks)
    viewPort = GetViewPort();
  G3DOBJECT* object = shape->object;
  if (object == nullptr || object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
    return;
  DrawPoly(static_cast<G3DPOLYHEDRON*>(object), static_cast<G3DPOLY*>(shape));
}

namespace {

// How many shapes ahead their records, and once those have arrived their
// corners, are asked for.
constexpr int RECORD_AHEAD = 32;
constexpr int CORNERS_AHEAD = 12;

// Shape by shape, shapeAt(i) for i from 0 to count, each drawn as DrawShape
// draws it, the records and corners asked for ahead; ahead(i) asks for
// whatever else the caller reads to find shape i.
template <class AT, class AHEAD>
[[gnu::always_inline]] inline void DrawEachShape(G3DDRAW& draw, const AT& shapeAt, const AHEAD& ahead,
                                                 int count) {
  // The corners' mesh of the last shape asked for, most often the next one's.
  const G3DOBJECT* pointsOf = nullptr;
  const G3DSCREENPOINT* points = nullptr;
  unsigned pointCount = 0;
  for (int i = 0; i < count; ++i) {
    ahead(i);
    if (i + RECORD_AHEAD < count && shapeAt(i + RECORD_AHEAD) != nullptr) {
      const char* record = reinterpret_cast<const char*>(shapeAt(i + RECORD_AHEAD));
      __builtin_prefetch(record);
      __builtin_prefetch(record + sizeof(G3DPOLY) - 1);
    }
    if (i + CORNERS_AHEAD < count && shapeAt(i + CORNERS_AHEAD) != nullptr) {
      const G3DSHAPE* shape = shapeAt(i + CORNERS_AHEAD);
      const G3DOBJECT* object = shape->object;
      if (object != pointsOf && object != nullptr) {
        pointsOf = object;
        points = nullptr;
        pointCount = 0;
        if (object->GetObjectType() == G3D_OBJECT_POLYHEDRON) {
          const GEOMETRYDATA* g = static_cast<const G3DPOLYHEDRON*>(object)->GetGeometryData();
          points = g->screenPoints;
          pointCount = points != nullptr ? static_cast<unsigned>(g->numPoints) : 0;
        }
      }
      if (object == pointsOf && points != nullptr) {
        const G3DPOLY* poly = static_cast<const G3DPOLY*>(shape);
        // One record a corner; it may straddle two lines.
        auto ask = [&](unsigned p) {
          if (p < pointCount) {
            const char* corner = reinterpret_cast<const char*>(points + p);
            __builtin_prefetch(corner);
            __builtin_prefetch(corner + sizeof(G3DSCREENPOINT) - 1);
          }
        };
        ask(static_cast<unsigned>(poly->point[0]));
        ask(static_cast<unsigned>(poly->point[1]));
        ask(static_cast<unsigned>(poly->point[2]));
      }
    }
    draw.DrawShape(shapeAt(i));
  }
}

} // namespace

// Flattened: DrawShape and DrawPoly's steps inlined, as they run for every shape.
[[gnu::flatten]] void G3DDRAW::DrawShapes(G3DSHAPE* const* shapes, int count) {
  BeginShapes();
  DrawEachShape(
      *this, [shapes](int i) { return shapes[i]; }, [](int) {}, count);
  EndShapes();
}

[[gnu::flatten]] void G3DDRAW::DrawShapesAt(G3DSHAPE* const* table, const uint32_t* at, int count) {
  // The table's entries lie apart: asked for further ahead than the records.
  constexpr int ENTRY_AHEAD = 64;
  DrawEachShape(
      *this, [table, at](int i) { return table[at[i]]; },
      [table, at, count](int i) {
        if (i + ENTRY_AHEAD < count)
          __builtin_prefetch(table + at[i + ENTRY_AHEAD]);
      },
      count);
}

void G3DDRAW::DrawOutline(const G3DSCREENVERTEX* polygon, int count, int color) {
  const int saved = grafix.penColor;
  grafix.penColor = color;
  for (int i = 0; i < count; ++i) {
    const G3DSCREENVERTEX& a = polygon[i];
    const G3DSCREENVERTEX& b = polygon[(i + 1) % count];
    // The points' integer parts; the line routine clips far-off ends itself.
    grafix.DrawLine(destination, fxp::Trunc(a.x), fxp::Trunc(a.y), fxp::Trunc(b.x), fxp::Trunc(b.y));
  }
  grafix.penColor = saved;
  // The lines moved the image's row position: the direct path takes row 0 again.
  fastFrame.rowZero = nullptr;
}

void G3DDRAW::MakeLook(G3DPOLYHEDRON* object, G3DMATERIAL* material) {
  PolyLook l;
  l.object = object;
  l.material = material;
  G3DLIGHT* light = object->GetLightSource();
  l.shadeTable = light != nullptr ? light->GetShadeTable() : nullptr;
  if (material != nullptr) {
    l.hasMaterial = true;
    l.materialColor = material->GetColor();
    if (material->IsTransparent() && blendTable != nullptr && blendTable->GetTable() != nullptr &&
        blendTable->GetNumLevels() > 0 && blendTable->GetLevelSize() == 65536) {
      // A level past the table's rows uses its last one.
      const int level = std::clamp(material->GetBlendLevel(), 0, blendTable->GetNumLevels() - 1);
      l.blendRow = blendTable->GetTable() + static_cast<std::ptrdiff_t>(level) * 65536;
    }
  }
  l.asOpaque = l.blendRow != nullptr && IsIdentityBlendRow(l.blendRow);
  if (l.asOpaque)
    l.blendRow = nullptr;
  l.hazeRow = hazing != 0 && hazeTable != nullptr ? hazeTable->GetTable() : nullptr;
  // The shade and face modes of the mesh's current detail level within the
  // caps; a mesh without such a level draws nothing.
  const int detailIndex = object->GetCurDetail();
  const DETAILDATA* detail = detailIndex >= 0 ? object->GetDetailData(detailIndex) : nullptr;
  if (detail != nullptr) {
    l.drawn = true;
    l.shadeMode = std::clamp(std::min(detail->shadeFlags, shadeFlags), G3D_SHADE_NONE, G3D_SHADE_GOURAUD);
    l.faceMode = std::clamp(std::min(detail->faceFlags, faceFlags), G3D_FACE_WIREFRAME, G3D_FACE_TEXTURED);
  }
  l.textured = l.faceMode == G3D_FACE_TEXTURED && material != nullptr;
  l.texture = l.textured ? material->GetTexture() : nullptr;
  const GEOMETRYDATA* g = object->GetGeometryData();
  l.geometry = g;
  l.pointsKnown = g->screenPoints != nullptr && g->cameraPoints != nullptr;
  l.farthest = object->GetMaxVisibleDistance();
  l.texMask = l.textured ? -1 : 0;
  l.shadeMask = l.shadeMode == G3D_SHADE_GOURAUD ? -1 : 0;
  l.hazeMask = hazing != 0 ? -1 : 0;
  // Whole numbers far below 2^24: exact as floats, so that a float corner
  // compares with them as it does, widened, with the integer bounds.
  const Bounds b = SafeBounds(viewPort);
  l.left = static_cast<float>(b.left);
  l.top = static_cast<float>(b.top);
  l.right = static_cast<float>(b.right + 1);
  l.bottom = static_cast<float>(b.bottom + 1);
  for (int k = 0; k < 4; k += 2) {
    l.low[k] = l.left, l.low[k + 1] = l.top;
    l.high[k] = l.right, l.high[k + 1] = l.bottom;
    l.levelMasks[k] = l.shadeMask, l.levelMasks[k + 1] = l.hazeMask;
  }
  l.lastMasks[0] = l.lastMasks[1] = l.texMask;
  l.lastMasks[2] = l.shadeMask, l.lastMasks[3] = l.hazeMask;
  look = l;
  lookKept = keepLooks;
}

[[gnu::always_inline]] inline const G3DDRAW::PolyLook& G3DDRAW::LookOf(G3DPOLYHEDRON* object,
                                                                       G3DMATERIAL* material) {
  if (!lookKept || look.object != object || look.material != material) [[unlikely]]
    MakeLook(object, material);
  return look;
}

[[gnu::always_inline]] inline int G3DDRAW::NearCode(const PolyLook& l, const int (&index)[3]) const {
  if (!l.pointsKnown)
    return -1;
  const GEOMETRYDATA& g = *l.geometry;
  const unsigned points = static_cast<unsigned>(g.numPoints);
  if (static_cast<unsigned>(index[0]) >= points || static_cast<unsigned>(index[1]) >= points ||
      static_cast<unsigned>(index[2]) >= points)
    return -1;
  const float z[3] = {g.screenPoints[index[0]].z, g.screenPoints[index[1]].z, g.screenPoints[index[2]].z};
  const float farthest = l.farthest;
  if (z[0] > farthest && z[1] > farthest && z[2] > farthest)
    return -1;
  const int code = (z[0] < nearClipZ ? 1 : 0) | (z[1] < nearClipZ ? 2 : 0) | (z[2] < nearClipZ ? 4 : 0);
  return code == 7 ? -1 : code;
}

[[gnu::always_inline]] inline int G3DDRAW::ScreenCorners(const GEOMETRYDATA& g, const G3DPOLY& poly,
                                                         const int (&index)[3], int code, int shadeMode,
                                                         int faceMode, bool textured,
                                                         G3DSCREENVERTEX (&screen)[4]) const {
  const float texU[3] = {poly.texU0, poly.texU1, poly.texU2};
  const float texV[3] = {poly.texV0, poly.texV1, poly.texV2};
  if (code == 0) {
    for (int k = 0; k < 3; ++k) {
      const G3DSCREENPOINT& p = g.screenPoints[index[k]];
      screen[k].x = p.x;
      screen[k].y = p.y;
      screen[k].haze = hazing != 0 ? p.haze : 0.0f;
      screen[k].shade = shadeMode == G3D_SHADE_GOURAUD ? p.shade : 0.0f;
      screen[k].u = textured ? texU[k] : 0.0f;
      screen[k].v = textured ? texV[k] : 0.0f;
    }
    return 3;
  }
  FLPVERTEX camera[3];
  for (int k = 0; k < 3; ++k) {
    const int i = index[k];
    camera[k].x = g.cameraPoints[i].x;
    camera[k].y = g.cameraPoints[i].y;
    camera[k].z = g.screenPoints[i].z;
    camera[k].haze = hazing != 0 ? g.screenPoints[i].haze : 0.0f;
    camera[k].shade = shadeMode == G3D_SHADE_GOURAUD ? g.screenPoints[i].shade : 0.0f;
    camera[k].u = textured ? texU[k] : 0.0f;
    camera[k].v = textured ? texV[k] : 0.0f;
  }
  FLPVERTEX clipped[4];
  const int count = ZClip(&camera[0], &camera[1], &camera[2], clipped, code, shadeMode, faceMode);
  for (int k = 0; k < count; ++k) {
    const FLPVERTEX& c = clipped[k];
    screen[k].x = c.x * viewDistance / c.z + static_cast<float>(centerX);
    screen[k].y = -c.y * viewDistance / c.z + static_cast<float>(centerY);
    screen[k].haze = c.haze;
    screen[k].shade = c.shade;
    screen[k].u = c.u;
    screen[k].v = c.v;
  }
  return count;
}

[[gnu::always_inline]] inline void G3DDRAW::FillScreenCorners(const G3DSCREENVERTEX* screen, int count,
                                                              IMAGE* texture, int32_t flatShade, int color,
                                                              int shadeMode, int faceMode) {
  if (!InsideSafeRange(screen, count, viewPort)) {
    DrawScreenPolygon(screen, count, texture, flatShade, color, shadeMode, faceMode);
    return;
  }
  FXPVERTEX v[4];
  for (int k = 0; k < count; ++k) {
    v[k].x = fxp::Shl16(fxp::Trunc(screen[k].x));
    v[k].y = fxp::Trunc(screen[k].y);
    v[k].u = fxp::Trunc(screen[k].u);
    v[k].v = fxp::Trunc(screen[k].v);
    v[k].shade = fxp::Trunc(screen[k].shade);
    v[k].haze = fxp::Trunc(screen[k].haze);
  }
  DrawPolyFast(&v[0], &v[1], &v[2], texture, flatShade, color, shadeMode, faceMode);
  if (count == 4)
    DrawPolyFast(&v[0], &v[2], &v[3], texture, flatShade, color, shadeMode, faceMode);
}

namespace {

#if CORV_CORNER_VECTORS
// fxp::Trunc in four lanes: the processor's truncation gives INT32_MIN for
// NaN and for every value beyond the int32 range; NaN becomes 0 and values
// from 2^31 up INT32_MAX.
inline __m128i TruncLanes(__m128 f) {
  const __m128i t = _mm_cvttps_epi32(f);
  const __m128i high = _mm_castps_si128(_mm_cmpge_ps(f, _mm_set1_ps(2147483648.0f)));
  const __m128i number = _mm_castps_si128(_mm_cmpord_ps(f, f));
  return _mm_and_si128(_mm_xor_si128(t, high), number);
}

// Two adjacent floats into the low lanes (the others 0).
inline __m128 LoadPair(const float* f) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)));
}
#endif

} // namespace

[[gnu::always_inline]] inline bool G3DDRAW::DrawFrontCorners(const PolyLook& l, const G3DPOLY& poly,
                                                             const int (&index)[3], int32_t flatShade,
                                                             int color) {
  const G3DSCREENPOINT* points = l.geometry->screenPoints;
  const G3DSCREENPOINT& a = points[index[0]];
  const G3DSCREENPOINT& b = points[index[1]];
  const G3DSCREENPOINT& c = points[index[2]];
  FXPVERTEX v[3];
#if CORV_CORNER_VECTORS
  // The test and the truncations of FillScreenCorners, on the same values,
  // all corners at once: x, y of the first two corners in one register, of
  // the third in both halves of another.
  const __m128 ab = _mm_loadh_pi(LoadPair(&a.x), reinterpret_cast<const __m64*>(&b.x));
  const __m128 cc = _mm_movelh_ps(LoadPair(&c.x), LoadPair(&c.x));
  const __m128 low = _mm_load_ps(l.low);
  const __m128 high = _mm_load_ps(l.high);
  const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(ab, low), _mm_cmplt_ps(ab, high)),
                                   _mm_and_ps(_mm_cmpge_ps(cc, low), _mm_cmplt_ps(cc, high)));
  if (_mm_movemask_ps(inside) != 0xF)
    return false;
  // Inside the range x and y truncate plainly; x moves to 16.16.
  const __m128i columns = _mm_setr_epi32(-1, 0, -1, 0);
  auto fixedXY = [&](__m128 xy) {
    const __m128i t = _mm_cvttps_epi32(xy);
    return _mm_or_si128(_mm_and_si128(_mm_slli_epi32(t, 16), columns), _mm_andnot_si128(columns, t));
  };
  const __m128i xyAB = fixedXY(ab);
  const __m128i xyC = fixedXY(cc);
  // The triangle's texture coordinates lie side by side: u0 v0 u1 v1 u2 v2;
  // a corner's Gouraud and haze levels too. Truncated four at a time: the
  // first two corners' coordinates, their levels, then the third corner's
  // coordinates with its levels.
  const __m128i uv01 = _mm_and_si128(TruncLanes(_mm_loadu_ps(&poly.texU0)), _mm_set1_epi32(l.texMask));
  const __m128i levelsAB =
      _mm_and_si128(TruncLanes(_mm_loadh_pi(LoadPair(&a.shade), reinterpret_cast<const __m64*>(&b.shade))),
                    _mm_load_si128(reinterpret_cast<const __m128i*>(l.levelMasks)));
  const __m128i lastC = _mm_and_si128(TruncLanes(_mm_movelh_ps(LoadPair(&poly.texU2), LoadPair(&c.shade))),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(l.lastMasks)));
  static_assert(offsetof(FXPVERTEX, u) == 8 && offsetof(FXPVERTEX, shade) == 16 && sizeof(FXPVERTEX) == 24);
  static_assert(offsetof(G3DSCREENPOINT, y) == 4 &&
                offsetof(G3DSCREENPOINT, haze) == offsetof(G3DSCREENPOINT, shade) + 4);
  auto store = [](FXPVERTEX& out, __m128i xyuv, __m128i sh) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.x), xyuv);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out.shade), sh);
  };
  store(v[0], _mm_unpacklo_epi64(xyAB, uv01), levelsAB);
  store(v[1], _mm_unpackhi_epi64(xyAB, uv01), _mm_unpackhi_epi64(levelsAB, levelsAB));
  store(v[2], _mm_unpacklo_epi64(xyC, lastC), _mm_unpackhi_epi64(lastC, lastC));
#else
  // The test and the truncations of FillScreenCorners, on the same values.
  const G3DSCREENPOINT* corner[3] = {&a, &b, &c};
  for (const G3DSCREENPOINT* p : corner)
    if (!(p->x >= l.left && p->x < l.right && p->y >= l.top && p->y < l.bottom))
      return false;
  const float texU[3] = {poly.texU0, poly.texU1, poly.texU2};
  const float texV[3] = {poly.texV0, poly.texV1, poly.texV2};
  for (int k = 0; k < 3; ++k) {
    const G3DSCREENPOINT& p = *corner[k];
    v[k].x = fxp::Shl16(fxp::Trunc(p.x));
    v[k].y = fxp::Trunc(p.y);
    v[k].u = fxp::Trunc(texU[k]) & l.texMask;
    v[k].v = fxp::Trunc(texV[k]) & l.texMask;
    v[k].shade = fxp::Trunc(p.shade) & l.shadeMask;
    v[k].haze = fxp::Trunc(p.haze) & l.hazeMask;
  }
#endif
  blendAsOpaque = l.asOpaque;
  DrawPolyFast(&v[0], &v[1], &v[2], l.texture, flatShade, color, l.shadeMode, l.faceMode);
  blendAsOpaque = false;
  return true;
}

void G3DDRAW::DrawPoly(G3DPOLYHEDRON* object, G3DPOLY* poly) {
  const PolyLook& l = LookOf(object, poly->material);
  shadeTable = l.shadeTable;
  SpanState& st = ThreadSpanState();
  st.blendTable = l.blendRow;
  st.hazeTable = l.hazeRow;
  if (!l.drawn)
    return;
  const int shadeMode = l.shadeMode, faceMode = l.faceMode;
  const int index[3] = {poly->point[0], poly->point[1], poly->point[2]};
  const int code = NearCode(l, index);
  if (code < 0)
    return;
  const int color = l.hasMaterial ? l.materialColor : poly->color;
  const int32_t flatShade = fxp::Trunc(poly->intensity);
  if (code == 0 && faceMode != G3D_FACE_WIREFRAME && DrawFrontCorners(l, *poly, index, flatShade, color))
    return;
  G3DSCREENVERTEX screen[4];
  const int count = ScreenCorners(*l.geometry, *poly, index, code, shadeMode, faceMode, l.textured, screen);
  if (count == 0)
    return;
  if (faceMode == G3D_FACE_WIREFRAME) {
    DrawOutline(screen, count, color);
    return;
  }
  blendAsOpaque = l.asOpaque;
  FillScreenCorners(screen, count, l.texture, flatShade, color, shadeMode, faceMode);
  blendAsOpaque = false;
}
