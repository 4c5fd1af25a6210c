// The edge-table path's scratch between its steps: the viewport clip's pass
// buffers and where its polygon ended up, and the two vertex chains an edge
// table is built from. Class-wide, for the one thread that draws through that
// path (the bands of a frame take the direct path). Internal to the rasterizer.
#pragma once

#include "raster/fxpvertex.h"
#include "raster/g3ddraw.h"

namespace edgescratch {

// One buffer a clip pass (top, left, bottom, right).
extern FXPVERTEX clipBuffers[4][G3DDRAW_CLIP_VERTICES];
// The clipped polygon: the input polygon itself when nothing was cut.
extern const FXPVERTEX* clipResult;
// The polygon's vertices from its top down either side.
extern const FXPVERTEX* forwardChain[G3DDRAW_CLIP_VERTICES];
extern const FXPVERTEX* backwardChain[G3DDRAW_CLIP_VERTICES];

} // namespace edgescratch
