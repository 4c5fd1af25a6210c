// G3DDRAW: construction, the class-wide resources and the setters.
#include "raster/g3ddraw.h"

#include "graphics/image.h"
#include "platform/extendedfloat.h"
#include "raster/edgescratch.h"

// Holds the rasterizer's class-wide storage and sets up each drawing context. The first
// construction fills the reciprocal and function tables, which later contexts share. A context
// needs a destination before a viewport, because the image stores the viewport and the context
// keeps a copy that both setters renew.
FXPEDGE G3DDRAW::leftEdgeBuffer[G3DDRAW_EDGE_LINES + G3DDRAW_CLIP_VERTICES];
FXPEDGE G3DDRAW::rightEdgeBuffer[G3DDRAW_EDGE_LINES + G3DDRAW_CLIP_VERTICES];
FXPEDGETABLE G3DDRAW::edgeTable;
float G3DDRAW::reciprocalTable[RECIPROCAL_COUNT];
G3DFUNCTIONPAIR G3DDRAW::functionTable[G3D_SHADE_COUNT][G3D_FACE_COUNT][4];
RECTANGLE G3DDRAW::clipRect;

namespace edgescratch {
FXPVERTEX clipBuffers[4][G3DDRAW_CLIP_VERTICES];
const FXPVERTEX* clipResult = nullptr;
const FXPVERTEX* forwardChain[G3DDRAW_CLIP_VERTICES];
const FXPVERTEX* backwardChain[G3DDRAW_CLIP_VERTICES];
} // namespace edgescratch

G3DDRAW::G3DDRAW() {
  // Made by the first context only: later ones (a band's, on another thread
  // while one draws) find them ready and never write them.
  static const bool tablesMade = [this] {
    // Index 0 has no reciprocal, so the loop starts at 1; entry 4, for example, becomes 0.25.
    reciprocalTable[0] = 0.0f;
    for (int i = 1; i < RECIPROCAL_COUNT; ++i)
      reciprocalTable[i] = static_cast<float>(EXTENDED(1) / EXTENDED(i));
    InitFunctionTable();
    return true;
  }();
  (void)tablesMade;
}

// A band's own row pointer takes precedence; without one, destination must not be null.
uint8_t* G3DDRAW::RowZero() const {
  return bandRowZero != nullptr ? bandRowZero : destination->SetOffset(0, 0);
}

G3DDRAW::~G3DDRAW() = default;

void G3DDRAW::InitFunctionTable() {
  const G3DFUNCTIONPAIR flat{EdgeFlat, FillFlat};
  const G3DFUNCTIONPAIR gouraud{EdgeGouraud, FillGouraud};
  const G3DFUNCTIONPAIR texture{EdgeTexture, FillTexture};
  for (int shade = 0; shade < G3D_SHADE_COUNT; ++shade)
    for (int face = 0; face < G3D_FACE_COUNT; ++face) {
      // Flat remains for pairings neither test below matches, such as Gouraud shade on a textured
      // face, so no cell stays empty.
      G3DFUNCTIONPAIR pair = flat;
      if (shade == G3D_SHADE_NONE && face == G3D_FACE_TEXTURED)
        pair = texture;
      if (shade == G3D_SHADE_GOURAUD && face == G3D_FACE_SOLID)
        pair = gouraud;
      for (G3DFUNCTIONPAIR& cell : functionTable[shade][face])
        cell = pair;
    }
}

void G3DDRAW::SetDestination(IMAGE* image) {
  destination = image;
  ForgetFastLooks();
  // A null image leaves the old viewPort copy in place, although GetViewPort then returns {0, 0,
  // -1, -1}.
  if (image != nullptr)
    viewPort = GetViewPort();
}

void G3DDRAW::SetViewPort(int left, int top, int right, int bottom) {
  if (destination == nullptr)
    return;
  destination->SetViewPort(left, top, right, bottom);
  // Read back from the image instead of built from the arguments, so the copy matches what the
  // image reports.
  viewPort = GetViewPort();
  ForgetFastLooks();
}

RECTANGLE G3DDRAW::GetViewPort() const {
  if (destination == nullptr)
    return RECTANGLE{0, 0, -1, -1};
  return destination->GetViewPort();
}
