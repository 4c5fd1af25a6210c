// The edge-table path and its benchmark entry, which draws a given screen
// triangle through it (the direct path's entry is in g3ddraw_fast.cpp).
#include <algorithm>

#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/g3ddraw.h"
#include "raster/usabletables.h"

using namespace rasterinternal;

void G3DDRAW::DrawPolySlow(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* /*texture*/,
                           int32_t /*flatShade*/, int color, int shadeMode, int faceMode) {
  if (destination == nullptr || destination->GetBuffer() == nullptr)
    return;
  shadeMode = std::clamp(shadeMode, G3D_SHADE_NONE, G3D_SHADE_GOURAUD);
  faceMode = std::clamp(faceMode, G3D_FACE_WIREFRAME, G3D_FACE_TEXTURED);
  SpanState& st = ThreadSpanState();
  // A filler whose table or texture is missing fills with the colour instead.
  const SPANFILLER wanted = functionTable[shadeMode][faceMode][0].fill;
  if ((wanted == FillGouraud && (st.edgeShadeTable == nullptr || st.edgeShadeLevels <= 0)) ||
      (wanted == FillTexture && st.edgeTexture == nullptr)) {
    shadeMode = G3D_SHADE_NONE;
    faceMode = G3D_FACE_SOLID;
  }
  clipRect = viewPort;
  const G3DFUNCTIONPAIR pair = functionTable[shadeMode][faceMode][0];
  FXPGRADIENT gradient;
  CreateFXPGradient(&gradient, v0, v1, v2, shadeMode, faceMode);
  const FXPVERTEX polygon[3] = {*v0, *v1, *v2};
  if (CreateFXPEdgeTable(polygon, 3, shadeMode, faceMode) == 0)
    return;
  st.SetRowPointer(destination->SetOffset(0, edgeTable.topLine), destination->GetRowInc());
  // The image's row position moved: the direct path takes row 0 again.
  fastFrame.rowZero = nullptr;
  st.SetEdgeTables(edgeTable.leftEdges, edgeTable.rightEdges);
  pair.fill(color, edgeTable.numLines);
}

void G3DDRAW::TestDrawTriangle2(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                                int32_t flatShade, int color, int shadeMode, int faceMode, COLORTABLE* blend,
                                COLORTABLE* shade, COLORTABLE* haze) {
  SetTestTables(blend, shade, haze);
  ThreadSpanState().SetSpanShadeTable(UsableLevels(shade) > 0 ? shade->GetTable() : nullptr,
                                      UsableLevels(shade));
  ThreadSpanState().SetSpanTexture(UsableTexture(texture));
  DrawPolySlow(v0, v1, v2, texture, flatShade, color, shadeMode, faceMode);
}
