// G3DDRAW: the rasterizer's draw context. Holds the projection, the
// destination image and its viewport, the colour tables of the frame and the
// caps on shading and face modes, and draws shapes through its two paths.
// The class's first section is what the rendering system calls; the second
// is public only for the tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "graphics/rectangle.h"
#include "platform/myobject.h"
#include "raster/flpvertex.h"
#include "raster/fxpedge.h"
#include "raster/fxpedgetable.h"
#include "raster/fxpgradient.h"
#include "raster/fxpvertex.h"
#include "raster/screenextent.h"
#include "raster/sortedpoly.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"
#include "scene/detaildata.h"

class IMAGE;
class COLORTABLE;
class G3DSHAPE;
class G3DPOLY;
class G3DPOLYHEDRON;
class G3DMATERIAL;
struct GEOMETRYDATA;

// A screen vertex in doubles, for polygons whose corners lie too far out for
// 16.16: x and y in pixels, the other values in 16.16 units. No default
// values: a triangle's corners are written whole, and a frame makes hundreds
// of thousands of them (G3DSCREENVERTEX{} is all zeros).
struct G3DSCREENVERTEX {
  double x;
  double y;
  double u;
  double v;
  double shade;
  double haze;
};

// An edge builder and the span filler that reads what it builds.
struct G3DFUNCTIONPAIR {
  EDGEBUILDER edge = nullptr;
  SPANFILLER fill = nullptr;
};

constexpr int G3DDRAW_EDGE_LINES = 768;  // one edge entry per line of the tallest screen
constexpr int G3DDRAW_CLIP_VERTICES = 8; // a triangle clipped on four sides has at most 7

class G3DDRAW : public MYOBJECT {
public:
  // ---- What the rendering system calls ----

  G3DDRAW();
  G3DDRAW(const G3DDRAW&) = delete;
  G3DDRAW& operator=(const G3DDRAW&) = delete;
  ~G3DDRAW() override;

  void SetDestination(IMAGE* image);
  void SetViewDistance(float distance) { viewDistance = distance; }
  void SetScreenCenter(int x, int y) {
    centerX = x;
    centerY = y;
  }
  void SetViewPort(int left, int top, int right, int bottom);
  // The destination's viewport; the empty rectangle (0, 0, -1, -1) without one.
  RECTANGLE GetViewPort() const;
  void SetNearClipZ(float z) { nearClipZ = z; }
  float GetNearClipZ() const { return nearClipZ; }

  void DrawShape(G3DSHAPE* shape);
  // A frame's shapes in order, as DrawShape draws each, between BeginShapes
  // and EndShapes; the shapes' records and corners, scattered over the
  // meshes, are asked for a few shapes ahead.
  void DrawShapes(G3DSHAPE* const* shapes, int count);
  // The shapes table[at[0]], table[at[1]] ... as DrawShapes draws its own,
  // within a BeginShapes ... EndShapes the caller makes (a band's list).
  void DrawShapesAt(G3DSHAPE* const* table, const uint32_t* at, int count);
  // One triangle of a mesh (DrawShape's step for a polyhedron's polygon).
  void DrawPoly(G3DPOLYHEDRON* object, G3DPOLY* poly);
  // Forgets which blend row was last found to be the identity; the rendering
  // system calls it at the start of every frame, as tables may change between.
  void ForgetBlendRow() {
    knownBlendRow = nullptr;
    lookKept = false;
  }
  // A frame's shapes are drawn between these two calls: the meshes, their
  // materials and detail levels, the tables and textures, the caps, the
  // destination and the viewport stay as they are meanwhile, so what DrawPoly
  // takes from a mesh and material, and what the direct path takes from the
  // tables and the destination, is worked out at its first triangle and kept
  // for the others. Outside, every triangle works it out afresh.
  void BeginShapes() {
    ForgetBlendRow();
    viewPort = GetViewPort();
    keepLooks = true;
    ForgetFastLooks();
  }
  void EndShapes() {
    keepLooks = false;
    lookKept = false;
    ForgetFastLooks();
  }

  // Rows this context draws, within the viewport: a band of the frame when
  // several threads share it (all rows by default). Only the rows drawn are
  // cut; every other decision is the viewport's, so each row comes out as
  // the whole frame's would.
  void SetBand(int32_t top, int32_t bottom) {
    bandTop = top;
    bandBottom = bottom;
    ForgetFastLooks();
  }
  // The destination's first row, taken once by the thread that starts the
  // bands, so that band threads never move the image's own row position.
  void SetBandRowZero(uint8_t* row) {
    bandRowZero = row;
    ForgetFastLooks();
  }

  // The benchmark entries, which the rendering system passes on: one screen
  // triangle with the given tables through the direct path (TestDrawTriangle)
  // or the edge-table path (TestDrawTriangle2).
  void TestDrawTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                        int32_t flatShade, int color, int shadeMode, int faceMode, COLORTABLE* blend,
                        COLORTABLE* shade, COLORTABLE* haze);
  void TestDrawTriangle2(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                         int32_t flatShade, int color, int shadeMode, int faceMode, COLORTABLE* blend,
                         COLORTABLE* shade, COLORTABLE* haze);

  // Fields, set directly by the rendering system where it says so.
  int32_t centerX = 160;
  int32_t centerY = 100;
  float viewDistance = 100.0f;
  IMAGE* destination = nullptr;
  RECTANGLE viewPort{0, 0, 319, 199};
  COLORTABLE* shadeTable = nullptr;
  float nearClipZ = 10.0f;
  int32_t shadeFlags = G3D_SHADE_GOURAUD;
  int32_t faceFlags = G3D_FACE_TEXTURED;
  COLORTABLE* blendTable = nullptr;
  int32_t hazing = 0;
  COLORTABLE* hazeTable = nullptr;

  // ---- Public for the tests and benchmarks only: the paths' steps and tables ----

  // Near-plane clipping in camera space.
  void ZIntersect(const FLPVERTEX* a, const FLPVERTEX* b, FLPVERTEX* out, int shadeMode, int faceMode) const;
  int ZClip(const FLPVERTEX* p0, const FLPVERTEX* p1, const FLPVERTEX* p2, FLPVERTEX* out, int clipCode,
            int shadeMode, int faceMode) const;
  // Viewport clipping in screen space (edge-table path); `side` and the bits
  // of `clipCode` are raster/clipsides.h's.
  void XYIntersect(const FXPVERTEX* a, const FXPVERTEX* b, FXPVERTEX* out, int side, int shadeMode,
                   int faceMode) const;
  int ClipFXPPolygon(const FXPVERTEX* polygon, int count, int clipCode, int shadeMode, int faceMode);

  void CreateFXPGradient(FXPGRADIENT* gradient, const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                         int shadeMode, int faceMode);
  int CreateFXPEdgeTable(const FXPVERTEX* polygon, int count, int shadeMode, int faceMode);

  int SortPolyHorz(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, SORTEDPOLY* sorted);
  void DrawPolyFast(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                    int32_t flatShade, int color, int shadeMode, int faceMode);
  void DrawPolySlow(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                    int32_t flatShade, int color, int shadeMode, int faceMode);

  // Class-wide resources, kept in static storage so that nothing can fail to
  // allocate: the tables are made once and only read; the edge-table path's
  // work buffers serve the one thread that draws through it (the bands of a
  // frame take the direct path only). Its scratch between steps is in
  // raster/edgescratch.h.
  // A few entries beyond the lines, for a clipped polygon whose rounded corners
  // make a chain step back a row.
  static FXPEDGE leftEdgeBuffer[G3DDRAW_EDGE_LINES + G3DDRAW_CLIP_VERTICES];
  static FXPEDGE rightEdgeBuffer[G3DDRAW_EDGE_LINES + G3DDRAW_CLIP_VERTICES];
  static FXPEDGETABLE edgeTable;
  static float reciprocalTable[RECIPROCAL_COUNT];
  static G3DFUNCTIONPAIR functionTable[G3D_SHADE_COUNT][G3D_FACE_COUNT][4]; // [shade mode][face mode][pair]
  static RECTANGLE clipRect;
  // The direct path's split point of a general triangle (SortPolyHorz's
  // point on the long edge at the middle corner's row): one a context, as the
  // bands' contexts sort triangles at the same time.
  FXPVERTEX splitVertex;

private:
  // A blend row whose every entry is its source colour changes nothing the
  // opaque span would not write: such triangles take the opaque span, with
  // haze off as on the blend path. The last row checked is remembered.
  bool IsIdentityBlendRow(const uint8_t* row);
  const uint8_t* knownBlendRow = nullptr;
  bool knownBlendIdentity = false;
  bool blendAsOpaque = false; // the current triangle's blend row is the identity
  int32_t bandTop = INT32_MIN;
  int32_t bandBottom = INT32_MAX;
  uint8_t* bandRowZero = nullptr;
  // The first and last row drawn: the viewport's within the band.
  int32_t RowTop() const { return std::max(viewPort.top, bandTop); }
  int32_t RowBottom() const { return std::min(viewPort.bottom, bandBottom); }
  // Row 0 of the destination.
  uint8_t* RowZero() const;
  void InitFunctionTable();

  // What PrepareFast chose for a triangle: its span routines, the colour
  // (after a flat shade) in every byte of a word, and which values its edges step.
  struct FastSetup {
    SPANROUTINE routine = nullptr;      // one section at a time
    TRIANGLEROUTINE triangle = nullptr; // the whole triangle
    uint32_t colorWord = 0;
    bool textured = false;
    bool gouraud = false;
    bool hazed = false;
  };
  // What the direct path takes from the destination, the viewport and the
  // band: whether there is a buffer to draw in, the corner range of the
  // 16.16 arithmetic, the rows drawn, and row 0 with the step between rows
  // (taken at the first triangle drawn, as taking it sets the image's row
  // position). Kept from one triangle to the next within BeginShapes ...
  // EndShapes, where none of these changes; worked out for every triangle
  // outside.
  struct FastFrame {
    bool drawable = false;
    rasterinternal::Bounds safe{0, 0, 0, 0};
    int32_t rowTop = 0, rowBottom = 0;
    uint8_t* rowZero = nullptr; // not yet taken
    int32_t rowInc = 0;
  };
  // What PrepareFast works out from the texture, the tables and the modes of
  // a triangle: the same for every triangle that asks for the same ones, so
  // within BeginShapes ... EndShapes (where the tables' and textures' contents
  // stay as they are) kept while the next triangle asks for those again.
  struct FastLook {
    // What it was worked out from.
    IMAGE* texture = nullptr;
    const COLORTABLE* shadeTable = nullptr;
    const COLORTABLE* hazeTable = nullptr;
    int32_t shadeMode = 0, faceMode = 0;
    uint32_t switches = 0; // FastSwitches
    // What follows from it.
    FastSetup setup;
    const uint8_t* texels = nullptr; // set in the span state when not null
    const uint8_t* shadeRows = nullptr;
    int32_t shadeLevels = 0;
    const uint8_t* hazeRows = nullptr;
    int32_t hazeLevels = 0;
    uint64_t tableEpoch = 0; // the span state's: 0 outside BeginShapes ... EndShapes
    bool setsShade = false;  // the span state takes shadeRows and shadeLevels
    bool flatMode = false;   // flat shading: the colour's row by the triangle's shade
  };
  // The blend and haze switches in one word.
  uint32_t FastSwitches() const;
  // Both forgotten at the bracket's ends and when the band, the destination
  // or its row position change.
  void ForgetFastLooks() {
    fastFrameKept = false;
    fastLookKept = false;
    tableEpoch = 0;
  }
  void MakeFastFrame();
  void MakeFastLook(IMAGE* texture, int shadeMode, int faceMode);
  FastFrame fastFrame;
  FastLook fastLook;
  bool fastFrameKept = false;
  bool fastLookKept = false;
  // The span state's table epoch for the looks made since the last
  // ForgetFastLooks (0: none taken yet).
  uint64_t tableEpoch = 0;
  // Draws a convex screen polygon whose corners may lie far outside the
  // viewport, through the direct routines (see g3ddraw_guard.cpp).
  void DrawGuarded(const G3DSCREENVERTEX* polygon, int count, const FastSetup& setup);
  // The same for a triangle of 16.16 corners beyond the range that arithmetic holds in.
  void DrawGuardedTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                           const FastSetup& setup);
  // Starts one edge of a section at `from`, stepping towards `to` over `rows`
  // lines, `advance` lines down.
  void SetSectionEdge(bool leftSide, const FXPVERTEX* from, const FXPVERTEX* to, int32_t rows, bool textured,
                      bool gouraud, bool hazed, int32_t advance = 0);
  // Chooses the direct routine and sets the span tables: from the kept
  // FastLook within a frame's shapes, afresh outside.
  FastSetup PrepareFast(IMAGE* texture, int32_t flatShade, int color, int shadeMode, int faceMode);
  FastSetup PrepareAfresh(IMAGE* texture, int32_t flatShade, int color, int shadeMode, int faceMode);
  FastSetup PrepareAfreshOutOfLine(IMAGE* texture, int32_t flatShade, int color, int shadeMode, int faceMode);
  // DrawPolyFast outside a frame's shapes, for the benchmark entry.
  void DrawPolyAfresh(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                      int32_t flatShade, int color, int shadeMode, int faceMode);
  void DrawOutline(const G3DSCREENVERTEX* polygon, int count, int color);

  // DrawPoly's steps, inline (defined where DrawPoly is, their one caller)
  // so that splitting it costs a triangle nothing.
  // The triangle's colour and its tables: the light's shade table, the
  // material's blend row (none when it is the identity: asOpaque) and the
  // haze table, set in the span state.
  // What a triangle takes from its mesh and material (the same for every
  // triangle of the mesh with that material): the tables to set, the colour,
  // the modes of the mesh's detail level within the caps (drawn: there is
  // such a level), the texture, the point arrays, and the masks and bounds
  // DrawFrontCorners uses.
  struct PolyLook {
    const G3DPOLYHEDRON* object = nullptr;
    const G3DMATERIAL* material = nullptr;
    COLORTABLE* shadeTable = nullptr;
    const uint8_t* blendRow = nullptr; // the span state's blend table
    const uint8_t* hazeRow = nullptr;  // the span state's haze table
    bool hasMaterial = false;
    int materialColor = 0;
    bool asOpaque = false;
    bool drawn = false;
    int shadeMode = G3D_SHADE_NONE;
    int faceMode = G3D_FACE_WIREFRAME;
    bool textured = false;
    IMAGE* texture = nullptr;
    const GEOMETRYDATA* geometry = nullptr;
    bool pointsKnown = false; // the mesh has screen and camera points
    float farthest = 0.0f;    // the mesh's farthest visible distance
    // All bits where a corner value is taken, none where it is 0: texture
    // coordinates, then Gouraud level and haze level.
    int32_t texMask = 0, shadeMask = 0, hazeMask = 0;
    // The 16.16 range (SafeBounds) as floats: a corner is inside when
    // left <= x < right and top <= y < bottom.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    // The same for two corners side by side (x, y, x, y), and the masks of
    // a corner's levels (Gouraud, haze) and of the third corner's texture
    // coordinates beside its levels, as the front corners' lanes take them.
    alignas(16) float low[4] = {}, high[4] = {};
    alignas(16) int32_t levelMasks[4] = {}, lastMasks[4] = {};
  };
  // The look of a triangle with this mesh and material: kept from the last
  // triangle between BeginShapes and EndShapes when they are the same.
  inline const PolyLook& LookOf(G3DPOLYHEDRON* object, G3DMATERIAL* material);
  void MakeLook(G3DPOLYHEDRON* object, G3DMATERIAL* material);
  PolyLook look;
  bool keepLooks = false; // within BeginShapes ... EndShapes
  bool lookKept = false;  // look holds its mesh's and material's values
  // Which corners lie nearer than the near plane (bit k for corner k), or -1
  // when nothing of the triangle is drawn (a bad index, all corners beyond
  // the farthest visible distance, or all nearer than the near plane).
  inline int NearCode(const PolyLook& l, const int (&index)[3]) const;
  // The triangle's corners on the screen, near-plane clipped when the code
  // says so: 3 or 4 corners, or 0 when the mesh has no screen points.
  inline int ScreenCorners(const GEOMETRYDATA& g, const G3DPOLY& poly, const int (&index)[3], int code,
                           int shadeMode, int faceMode, bool textured, G3DSCREENVERTEX (&screen)[4]) const;
  // Fills the projected triangle or quadrilateral: through 16.16 corners, or
  // guarded when they lie beyond that range.
  inline void FillScreenCorners(const G3DSCREENVERTEX* screen, int count, IMAGE* texture, int32_t flatShade,
                                int color, int shadeMode, int faceMode);
  // A triangle wholly beyond the near plane filled straight from its
  // corners' screen records (no corner doubles in between), when it lies
  // inside the 16.16 range; false, having drawn nothing, when it does not.
  inline bool DrawFrontCorners(const PolyLook& l, const G3DPOLY& poly, const int (&index)[3],
                               int32_t flatShade, int color);
  // The direct path for a polygon given in doubles (a projected triangle or
  // near-clipped quadrilateral whose corners may lie beyond 16.16).
  void DrawScreenPolygon(const G3DSCREENVERTEX* polygon, int count, IMAGE* texture, int32_t flatShade,
                         int color, int shadeMode, int faceMode);
  // The three tables both benchmark entries take.
  void SetTestTables(COLORTABLE* blend, COLORTABLE* shade, COLORTABLE* haze);
};
