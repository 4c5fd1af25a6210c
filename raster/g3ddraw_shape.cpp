// DrawShape and DrawPoly: one triangle of a mesh, with its colour, material,
// tables and modes, near-plane clipped and projected, handed to the direct
// path; and the wireframe outline. DrawPoly's steps are one function each:
// the tables, the modes, the near-plane code, the screen corners, the fill.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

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
  viewPort = GetViewPort();
  G3DOBJECT* object = shape->object;
  if (object == nullptr || object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
    return;
  DrawPoly(static_cast<G3DPOLYHEDRON*>(object), static_cast<G3DPOLY*>(shape));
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
}

[[gnu::always_inline]] inline G3DDRAW::PolyLook G3DDRAW::SetPolyTables(G3DPOLYHEDRON* object, G3DPOLY* poly) {
  SpanState& st = ThreadSpanState();
  G3DLIGHT* light = object->GetLightSource();
  shadeTable = light != nullptr ? light->GetShadeTable() : nullptr;
  st.blendTable = nullptr;
  G3DMATERIAL* material = poly->material;
  PolyLook look;
  look.color = poly->color;
  if (material != nullptr) {
    look.color = material->GetColor();
    if (material->IsTransparent() && blendTable != nullptr && blendTable->GetTable() != nullptr &&
        blendTable->GetNumLevels() > 0 && blendTable->GetLevelSize() == 65536) {
      // A level past the table's rows uses its last one.
      const int level = std::clamp(material->GetBlendLevel(), 0, blendTable->GetNumLevels() - 1);
      st.blendTable = blendTable->GetTable() + static_cast<std::ptrdiff_t>(level) * 65536;
    }
  }
  look.asOpaque = st.blendTable != nullptr && IsIdentityBlendRow(st.blendTable);
  if (look.asOpaque)
    st.blendTable = nullptr;
  st.hazeTable = hazing != 0 && hazeTable != nullptr ? hazeTable->GetTable() : nullptr;
  return look;
}

[[gnu::always_inline]] inline std::optional<G3DDRAW::PolyModes>
G3DDRAW::PolyModesOf(G3DPOLYHEDRON* object) const {
  const int detailIndex = object->GetCurDetail();
  if (detailIndex < 0)
    return std::nullopt;
  const DETAILDATA* detail = object->GetDetailData(detailIndex);
  if (detail == nullptr)
    return std::nullopt;
  return PolyModes{std::clamp(std::min(detail->shadeFlags, shadeFlags), G3D_SHADE_NONE, G3D_SHADE_GOURAUD),
                   std::clamp(std::min(detail->faceFlags, faceFlags), G3D_FACE_WIREFRAME, G3D_FACE_TEXTURED)};
}

[[gnu::always_inline]] inline int G3DDRAW::NearCode(const GEOMETRYDATA& g, const int (&index)[3],
                                                    float farthest) const {
  for (int i : index)
    if (i < 0 || i >= g.numPoints || g.screenPoints == nullptr || g.cameraPoints == nullptr)
      return -1;
  const float z[3] = {g.screenPoints[index[0]].z, g.screenPoints[index[1]].z, g.screenPoints[index[2]].z};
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
    camera[k].z = g.cameraPoints[i].z;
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

[[gnu::always_inline]] inline bool G3DDRAW::DrawFrontCorners(const GEOMETRYDATA& g, const G3DPOLY& poly,
                                                             const int (&index)[3], IMAGE* texture,
                                                             int32_t flatShade, const PolyLook& look,
                                                             int shadeMode, int faceMode, bool textured) {
  const G3DSCREENPOINT* corner[3] = {&g.screenPoints[index[0]], &g.screenPoints[index[1]],
                                     &g.screenPoints[index[2]]};
  // The test and the truncations of FillScreenCorners, on the same values:
  // a float widened to double compares and truncates as the float does.
  const Bounds b = SafeBounds(viewPort);
  for (const G3DSCREENPOINT* p : corner) {
    const double x = p->x, y = p->y;
    if (!(x >= b.left && x < b.right + 1.0 && y >= b.top && y < b.bottom + 1.0))
      return false;
  }
  const float texU[3] = {poly.texU0, poly.texU1, poly.texU2};
  const float texV[3] = {poly.texV0, poly.texV1, poly.texV2};
  const bool gouraud = shadeMode == G3D_SHADE_GOURAUD;
  FXPVERTEX v[3];
  for (int k = 0; k < 3; ++k) {
    const G3DSCREENPOINT& p = *corner[k];
    v[k].x = fxp::Shl16(fxp::Trunc(p.x));
    v[k].y = fxp::Trunc(p.y);
    v[k].u = textured ? fxp::Trunc(texU[k]) : 0;
    v[k].v = textured ? fxp::Trunc(texV[k]) : 0;
    v[k].shade = gouraud ? fxp::Trunc(p.shade) : 0;
    v[k].haze = hazing != 0 ? fxp::Trunc(p.haze) : 0;
  }
  blendAsOpaque = look.asOpaque;
  DrawPolyFast(&v[0], &v[1], &v[2], texture, flatShade, look.color, shadeMode, faceMode);
  blendAsOpaque = false;
  return true;
}

void G3DDRAW::DrawPoly(G3DPOLYHEDRON* object, G3DPOLY* poly) {
  const PolyLook look = SetPolyTables(object, poly);
  const std::optional<PolyModes> modes = PolyModesOf(object);
  if (!modes)
    return;
  const int shadeMode = modes->shade, faceMode = modes->face;
  const GEOMETRYDATA* g = object->GetGeometryData();
  const int index[3] = {poly->point[0], poly->point[1], poly->point[2]};
  const int code = NearCode(*g, index, object->GetMaxVisibleDistance());
  if (code < 0)
    return;
  G3DMATERIAL* material = poly->material;
  const bool textured = faceMode == G3D_FACE_TEXTURED && material != nullptr;
  IMAGE* texture = textured ? material->GetTexture() : nullptr;
  const int32_t flatShade = fxp::Trunc(poly->intensity);
  if (code == 0 && faceMode != G3D_FACE_WIREFRAME &&
      DrawFrontCorners(*g, *poly, index, texture, flatShade, look, shadeMode, faceMode, textured))
    return;
  G3DSCREENVERTEX screen[4];
  const int count = ScreenCorners(*g, *poly, index, code, shadeMode, faceMode, textured, screen);
  if (count == 0)
    return;
  if (faceMode == G3D_FACE_WIREFRAME) {
    DrawOutline(screen, count, look.color);
    return;
  }
  blendAsOpaque = look.asOpaque;
  FillScreenCorners(screen, count, texture, flatShade, look.color, shadeMode, faceMode);
  blendAsOpaque = false;
}
