// The direct path: sorting a screen triangle by rows, choosing its span
// routine and calling it for the triangle's one or two sections.
#include <algorithm>
#include <cstddef>

#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/fixedpoint.h"
#include "raster/g3ddraw.h"
#include "raster/saferange.h"
#include "raster/usabletables.h"

using namespace rasterinternal;

namespace {

// The sort of SortPolyHorz once its rows are known to be drawn: the top is
// the first corner on the least row; the bottom the first on the greatest,
// where the second corner counts only when it is not a new top; the middle
// the third (corner 1 when all share a row). Picked by selects rather than
// branches, as a mesh's triangles come in any shape.
[[gnu::always_inline]] inline void SortCorners(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                                               SORTEDPOLY* sorted, FXPVERTEX& splitVertex,
                                               const float* reciprocals) {
  const int32_t y0 = v0->y, y1 = v1->y, y2 = v2->y;
  const bool top1 = y1 < y0;
  const bool bottom1 = y1 > y0;
  const int32_t topRow = top1 ? y1 : y0, bottomRow = bottom1 ? y1 : y0;
  const bool top2 = y2 < topRow, bottom2 = !top2 && y2 > bottomRow;
  const FXPVERTEX* t = top2 ? v2 : top1 ? v1 : v0;
  const FXPVERTEX* b = bottom2 ? v2 : bottom1 ? v1 : v0;
  const FXPVERTEX* m = top2 ? (bottom1 ? v0 : v1) : bottom2 ? (top1 ? v0 : v1) : (top1 || bottom1 ? v2 : v1);
  const FXPVERTEX* v[3] = {v0, v1, v2};
  sorted->top = t;
  sorted->bottom = b;
  sorted->middle = m;
  if (t->y == b->y) {
    sorted->polyCase = SORTEDPOLY_ONE_ROW;
    const FXPVERTEX* left = v[0];
    const FXPVERTEX* right = v[0];
    for (int i = 1; i < 3; ++i) {
      if (v[i]->x < left->x)
        left = v[i];
      if (v[i]->x > right->x)
        right = v[i];
    }
    sorted->left = left;
    sorted->right = right;
  } else if (m->y == t->y) {
    sorted->polyCase = SORTEDPOLY_FLAT_TOP;
    sorted->left = m->x <= t->x ? m : t;
    sorted->right = m->x <= t->x ? t : m;
  } else if (m->y == b->y) {
    sorted->polyCase = SORTEDPOLY_FLAT_BOTTOM;
    sorted->left = m->x <= b->x ? m : b;
    sorted->right = m->x <= b->x ? b : m;
  } else {
    sorted->polyCase = SORTEDPOLY_GENERAL;
    const float share = static_cast<float>(m->y - t->y) * reciprocals[b->y - t->y];
    splitVertex.x = fxp::Add(t->x, fxp::Trunc(static_cast<float>(fxp::Sub(b->x, t->x)) * share));
    splitVertex.y = b->y;
    const bool splitLeft = splitVertex.x < m->x;
    sorted->left = splitLeft ? &splitVertex : m;
    sorted->right = splitLeft ? m : &splitVertex;
  }
  sorted->height = b->y - t->y + 1;
}

// The span and triangle routines for a triangle's kinds of value and its
// treatment, and which values its edges step: the same choice whether the
// look is kept or worked out afresh.
template <class Setup>
[[gnu::always_inline]] inline void ChooseRoutines(Setup& setup, bool tex, bool g, bool constantShade,
                                                  bool blend, bool haze) {
  SpanSource source = g ? SpanSource::Gouraud : SpanSource::Flat;
  if (tex)
    source = g ? SpanSource::TextureGouraud : constantShade ? SpanSource::TextureFlat : SpanSource::Texture;
  SpanTreatment treatment = SpanTreatment::None;
  if (blend)
    treatment = SpanTreatment::Blend;
  else if (haze)
    treatment = SpanTreatment::Haze;
  setup.routine = SpanRoutineOf(source, treatment);
  setup.triangle = TriangleRoutineOf(source, treatment);
  setup.textured = tex;
  setup.gouraud = g;
  setup.hazed = haze;
}

} // namespace

int G3DDRAW::SortPolyHorz(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, SORTEDPOLY* sorted) {
  // Nothing when the triangle's rows lie wholly above or below those drawn.
  const int32_t top = std::min({v0->y, v1->y, v2->y}), bottom = std::max({v0->y, v1->y, v2->y});
  if (top > RowBottom() || bottom < RowTop())
    return 0;
  SortCorners(v0, v1, v2, sorted, splitVertex, reciprocalTable);
  return 1;
}

[[gnu::noinline]] void G3DDRAW::MakeFastFrame() {
  FastFrame& f = fastFrame;
  f.drawable = destination != nullptr && destination->GetBuffer() != nullptr;
  f.safe = SafeBounds(viewPort);
  f.rowTop = RowTop();
  f.rowBottom = RowBottom();
  f.rowZero = nullptr;
  fastFrameKept = keepLooks;
}

uint32_t G3DDRAW::FastSwitches() const {
  return (ThreadSpanState().blendTable != nullptr ? 1u : 0u) | (blendAsOpaque ? 2u : 0u) |
         (hazing != 0 ? 4u : 0u);
}

// Out of line: within a frame it runs once a mesh and material.
[[gnu::noinline]] void G3DDRAW::MakeFastLook(IMAGE* texture, int shadeMode, int faceMode) {
  FastLook f;
  f.texture = texture;
  f.shadeTable = shadeTable;
  f.hazeTable = hazeTable;
  f.shadeMode = shadeMode;
  f.faceMode = faceMode;
  f.switches = FastSwitches();
  const uint8_t* texels = faceMode == G3D_FACE_TEXTURED ? UsableTexture(texture) : nullptr;
  // A textured face without texels is filled with its colour.
  const bool tex = texels != nullptr;
  const bool blend = ThreadSpanState().blendTable != nullptr;
  bool haze = false;
  if (!blend && !blendAsOpaque && hazing != 0 && UsableLevels(hazeTable) > 0) {
    f.hazeRows = hazeTable->GetTable();
    f.hazeLevels = UsableLevels(hazeTable);
    haze = true;
  }
  const int shadeLevels = UsableLevels(shadeTable);
  bool g = false, constantShade = false;
  if (shadeMode == G3D_SHADE_GOURAUD && shadeLevels > 0) {
    f.setsShade = true;
    g = true;
  } else if (shadeMode == G3D_SHADE_FLAT) {
    f.flatMode = true;
    f.setsShade = shadeLevels > 0;
    constantShade = f.setsShade && tex;
  }
  if (f.setsShade) {
    f.shadeRows = shadeTable->GetTable();
    f.shadeLevels = shadeLevels;
  }
  f.texels = texels;
  ChooseRoutines(f.setup, tex, g, constantShade, blend, haze);
  if (keepLooks) {
    // The tables' contents stay as they are until the looks are forgotten.
    if (tableEpoch == 0)
      tableEpoch = NewTableEpoch();
    f.tableEpoch = tableEpoch;
  }
  fastLook = f;
  fastLookKept = keepLooks;
}

G3DDRAW::FastSetup G3DDRAW::PrepareAfresh(IMAGE* texture, int32_t flatShade, int color, int shadeMode,
                                          int faceMode) {
  SpanState& st = ThreadSpanState();
  int c = color & 0xFF;
  const uint8_t* texels = faceMode == G3D_FACE_TEXTURED ? UsableTexture(texture) : nullptr;
  // A textured face without texels is filled with its colour.
  const bool tex = texels != nullptr;
  const bool blend = st.blendTable != nullptr;
  bool haze = false;
  if (!blend && !blendAsOpaque && hazing != 0 && UsableLevels(hazeTable) > 0) {
    st.hazeTable = hazeTable->GetTable();
    st.hazeLevels = UsableLevels(hazeTable);
    haze = true;
  }
  const int shadeLevels = UsableLevels(shadeTable);
  bool g = false, constantShade = false;
  if (shadeMode == G3D_SHADE_GOURAUD && shadeLevels > 0) {
    st.shadeTable = shadeTable->GetTable();
    st.shadeLevels = shadeLevels;
    g = true;
  } else if (shadeMode == G3D_SHADE_FLAT) {
    st.leftShade = 0;
    if (shadeLevels > 0) {
      st.shadeTable = shadeTable->GetTable();
      st.shadeLevels = shadeLevels;
      c = st.shadeTable[std::clamp(flatShade >> 16, 0, shadeLevels - 1) * 256 + c];
      st.leftShade = flatShade;
      constantShade = tex;
    }
  }
  st.reciprocals = reciprocalTable;
  st.tableEpoch = 0;
  st.SetClipColumns(viewPort.left, viewPort.right);
  if (tex)
    st.texture = texels;
  FastSetup setup;
  ChooseRoutines(setup, tex, g, constantShade, blend, haze);
  setup.colorWord = static_cast<uint32_t>(c) * 0x01010101u;
  return setup;
}

// Out of line, as MakeFastFrame: the path of a frame's shapes carries none of it.
[[gnu::noinline]] G3DDRAW::FastSetup G3DDRAW::PrepareAfreshOutOfLine(IMAGE* texture, int32_t flatShade,
                                                                     int color, int shadeMode, int faceMode) {
  return PrepareAfresh(texture, flatShade, color, shadeMode, faceMode);
}

G3DDRAW::FastSetup G3DDRAW::PrepareFast(IMAGE* texture, int32_t flatShade, int color, int shadeMode,
                                        int faceMode) {
  // Outside a frame's shapes the tables' contents may change between two
  // triangles: everything is worked out afresh.
  if (!keepLooks)
    return PrepareAfreshOutOfLine(texture, flatShade, color, shadeMode, faceMode);
  SpanState& st = ThreadSpanState();
  {
    // Kept while the triangle asks for what it was worked out from.
    const FastLook& k = fastLook;
    const uint64_t differs =
        (reinterpret_cast<uintptr_t>(k.texture) ^ reinterpret_cast<uintptr_t>(texture)) |
        (reinterpret_cast<uintptr_t>(k.shadeTable) ^ reinterpret_cast<uintptr_t>(shadeTable)) |
        (reinterpret_cast<uintptr_t>(k.hazeTable) ^ reinterpret_cast<uintptr_t>(hazeTable)) |
        static_cast<uint32_t>((k.shadeMode ^ shadeMode) | (k.faceMode ^ faceMode)) |
        (k.switches ^ FastSwitches());
    if (!fastLookKept || differs != 0) [[unlikely]]
      MakeFastLook(texture, shadeMode, faceMode);
  }
  const FastLook& f = fastLook;
  int c = color & 0xFF;
  if (f.hazeRows != nullptr) {
    st.hazeTable = f.hazeRows;
    st.hazeLevels = f.hazeLevels;
  }
  if (f.setsShade) {
    st.shadeTable = f.shadeRows;
    st.shadeLevels = f.shadeLevels;
  }
  if (f.flatMode) {
    st.leftShade = 0;
    if (f.setsShade) {
      c = f.shadeRows[std::clamp(flatShade >> 16, 0, f.shadeLevels - 1) * 256 + c];
      st.leftShade = flatShade;
    }
  }
  st.reciprocals = reciprocalTable;
  st.tableEpoch = f.tableEpoch;
  st.SetClipColumns(viewPort.left, viewPort.right);
  if (f.texels != nullptr)
    st.texture = f.texels;
  FastSetup setup = f.setup;
  setup.colorWord = static_cast<uint32_t>(c) * 0x01010101u;
  return setup;
}

namespace {

// Starts one edge of a section: its values at `from`, `advance` lines down,
// and their per-line steps towards `to` over `rows` lines. Inlined where the
// kinds of value are known at compile time.
[[gnu::always_inline]] inline void StartEdge(SpanState& st, const float* recip, bool leftSide,
                                             const FXPVERTEX* from, const FXPVERTEX* to, int32_t rows,
                                             bool textured, bool gouraud, bool hazed, int32_t advance) {
  const bool still = rows <= 0;
  auto set = [&](int32_t& value, int32_t& step, int32_t a, int32_t b) {
    step = still ? 0 : EdgeStep(a, b, recip, rows);
    value = fxp::Add(a, fxp::Mul(step, advance));
  };
  set(leftSide ? st.leftX : st.rightX, leftSide ? st.leftStepX : st.rightStepX, from->x, to->x);
  if (textured) {
    set(leftSide ? st.leftU : st.rightU, leftSide ? st.leftStepU : st.rightStepU, from->u, to->u);
    set(leftSide ? st.leftV : st.rightV, leftSide ? st.leftStepV : st.rightStepV, from->v, to->v);
  }
  if (gouraud)
    set(leftSide ? st.leftShade : st.rightShade, leftSide ? st.leftStepShade : st.rightStepShade, from->shade,
        to->shade);
  if (hazed)
    set(leftSide ? st.leftHaze : st.rightHaze, leftSide ? st.leftStepHaze : st.rightStepHaze, from->haze,
        to->haze);
}

} // namespace

// Out of line: corners this far out are rare, and the path of every other
// triangle carries none of their work.
[[gnu::noinline]] void G3DDRAW::DrawGuardedTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1,
                                                    const FXPVERTEX* v2, const FastSetup& setup) {
  const FXPVERTEX* v[3] = {v0, v1, v2};
  G3DSCREENVERTEX polygon[3];
  for (int i = 0; i < 3; ++i)
    polygon[i] = ScreenVertex(*v[i]);
  DrawGuarded(polygon, 3, setup);
}

// Flattened: the per-triangle helpers are inlined, the path runs for every triangle.
[[gnu::flatten]] void G3DDRAW::DrawPolyFast(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                                            IMAGE* texture, int32_t flatShade, int color, int shadeMode,
                                            int faceMode) {
  if (!fastFrameKept) [[unlikely]]
    MakeFastFrame();
  FastFrame& frame = fastFrame;
  if (!frame.drawable)
    return;
  const FastSetup setup = PrepareFast(texture, flatShade, color, shadeMode, faceMode);
  const Extent extent = ExtentOf(v0, v1, v2);
  if (!InsideSafeRange(extent, frame.safe)) [[unlikely]] {
    DrawGuardedTriangle(v0, v1, v2, setup);
    return;
  }
  // Nothing when the triangle's rows lie wholly above or below those drawn.
  if (extent.minRow > frame.rowBottom || extent.maxRow < frame.rowTop)
    return;
  SORTEDPOLY sorted;
  SortCorners(v0, v1, v2, &sorted, splitVertex, reciprocalTable);
  // A left edge that steps leftwards may end a fraction of a pixel past its
  // last vertex, so a corner on the viewport's left column asks for clipping.
  // (The split point of a general triangle lies between its corners.)
  const int32_t clip = (extent.minColumn <= viewPort.left || extent.maxColumn > viewPort.right) ? 1 : 0;
  if (frame.rowZero == nullptr) [[unlikely]] {
    frame.rowInc = destination->GetRowInc();
    frame.rowZero = RowZero();
  }
  FastTriangle triangle;
  triangle.sorted = &sorted;
  triangle.longLeft = sorted.left == &splitVertex;
  triangle.row = frame.rowZero + static_cast<std::ptrdiff_t>(frame.rowInc) * sorted.top->y;
  triangle.rowStep = frame.rowInc;
  triangle.skip = sorted.top->y < frame.rowTop ? frame.rowTop - sorted.top->y : 0;
  triangle.rowBottom = frame.rowBottom;
  triangle.colorWord = setup.colorWord;
  triangle.clip = clip;
  setup.triangle(triangle);
}

// The direct path with everything worked out afresh, as DrawPolyFast does
// outside a frame's shapes, for the benchmark entry, which draws triangles
// one by one outside them too.
[[gnu::always_inline]] inline void G3DDRAW::DrawPolyAfresh(const FXPVERTEX* v0, const FXPVERTEX* v1,
                                                           const FXPVERTEX* v2, IMAGE* texture,
                                                           int32_t flatShade, int color, int shadeMode,
                                                           int faceMode) {
  if (destination == nullptr || destination->GetBuffer() == nullptr)
    return;
  const FastSetup setup = PrepareAfresh(texture, flatShade, color, shadeMode, faceMode);
  const Extent extent = ExtentOf(v0, v1, v2);
  if (!InsideSafeRange(extent, viewPort)) [[unlikely]] {
    DrawGuardedTriangle(v0, v1, v2, setup);
    return;
  }
  const int32_t rowTop = RowTop(), rowBottom = RowBottom();
  if (extent.minRow > rowBottom || extent.maxRow < rowTop)
    return;
  SORTEDPOLY sorted;
  SortCorners(v0, v1, v2, &sorted, splitVertex, reciprocalTable);
  const int32_t clip = (extent.minColumn <= viewPort.left || extent.maxColumn > viewPort.right) ? 1 : 0;
  const int32_t rowInc = destination->GetRowInc();
  FastTriangle triangle;
  triangle.sorted = &sorted;
  triangle.longLeft = sorted.left == &splitVertex;
  triangle.row = RowZero() + static_cast<std::ptrdiff_t>(rowInc) * sorted.top->y;
  triangle.rowStep = rowInc;
  triangle.skip = sorted.top->y < rowTop ? rowTop - sorted.top->y : 0;
  triangle.rowBottom = rowBottom;
  triangle.colorWord = setup.colorWord;
  triangle.clip = clip;
  setup.triangle(triangle);
}

void G3DDRAW::SetTestTables(COLORTABLE* blend, COLORTABLE* shade, COLORTABLE* haze) {
  shadeTable = shade;
  hazeTable = haze;
  ThreadSpanState().blendTable = blend != nullptr ? blend->GetTable() : nullptr;
  blendAsOpaque = false;
}

// The direct path's benchmark entry: the whole path is inlined into it, so a
// triangle costs one call.
[[gnu::flatten]] void G3DDRAW::TestDrawTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                                                IMAGE* texture, int32_t flatShade, int color, int shadeMode,
                                                int faceMode, COLORTABLE* blend, COLORTABLE* shade,
                                                COLORTABLE* haze) {
  SetTestTables(blend, shade, haze);
  if (!keepLooks) [[unlikely]] {
    DrawPolyAfresh(v0, v1, v2, texture, flatShade, color, shadeMode, faceMode);
    return;
  }
  DrawPolyFast(v0, v1, v2, texture, flatShade, color, shadeMode, faceMode);
}

void G3DDRAW::SetSectionEdge(bool leftSide, const FXPVERTEX* from, const FXPVERTEX* to, int32_t rows,
                             bool textured, bool gouraud, bool hazed, int32_t advance) {
  StartEdge(ThreadSpanState(), reciprocalTable, leftSide, from, to, rows, textured, gouraud, hazed, advance);
}
