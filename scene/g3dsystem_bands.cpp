// G3DSYSTEM's frame on several threads: the shapes' rows, the screen cut
// into bands of rows where the shapes balance, and every band drawn by
// its own draw context with all sorted shapes clipped to its rows. Each row
// is drawn by one band exactly as one context would draw it, in the same
// order, so the picture does not depend on the number of threads.
#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/image.h"
#include "raster/g3ddraw.h"
#include "scene/framepool.h"
#include "scene/g3dpoly.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dshape.h"
#include "scene/g3dsystem.h"

namespace {

constexpr uint32_t ALL_ROWS = 0x0000FFFFu; // top 0, bottom 65535 (biased)
// How many shapes ahead of the one drawn its record and its corners are asked for.
constexpr int PREFETCH_RECORD = 32;
constexpr int PREFETCH_CORNERS = 12;

inline uint32_t Biased(double row) {
  const double biased = std::clamp(row + G3DSYSTEM::BAND_ROW_BIAS, 0.0, 65535.0);
  return static_cast<uint32_t>(biased);
}

inline int RowTopOf(uint32_t rows) {
  return static_cast<int>(rows >> 16) - G3DSYSTEM::BAND_ROW_BIAS;
}
inline int RowBottomOf(uint32_t rows) {
  return static_cast<int>(rows & 0xFFFFu) - G3DSYSTEM::BAND_ROW_BIAS;
}

} // namespace

// The rows a shape may draw, one row wider on each side than its projected
// corners (which the rasterizer truncates); every row for a shape drawn
// through the near plane, or one this cannot tell.
uint32_t G3DSYSTEM::ShapeRowsOf(const G3DSHAPE* shape, float nearClipZ) {
  const G3DOBJECT* object = shape->object;
  if (object == nullptr || object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
    return ALL_ROWS;
  const G3DPOLY* poly = static_cast<const G3DPOLY*>(shape);
  const GEOMETRYDATA* g = static_cast<const G3DPOLYHEDRON*>(object)->GetGeometryData();
  if (g->cameraPoints == nullptr || g->screenPoints == nullptr)
    return ALL_ROWS;
  double lo = 0, hi = 0;
  for (int k = 0; k < 3; ++k) {
    const int i = poly->point[k];
    if (i < 0 || i >= g->numPoints || !(g->cameraPoints[i].z >= nearClipZ))
      return ALL_ROWS;
    const double y = g->screenPoints[i][1];
    if (!std::isfinite(y))
      return ALL_ROWS;
    lo = k == 0 ? y : std::min(lo, y);
    hi = k == 0 ? y : std::max(hi, y);
  }
  return Biased(std::floor(lo) - 1.0) << 16 | Biased(std::floor(hi) + 1.0);
}

void G3DSYSTEM::PrefetchShape(const G3DSHAPE* shape) {
  if (shape == nullptr)
    return;
  const char* record = reinterpret_cast<const char*>(shape);
  __builtin_prefetch(record);
  __builtin_prefetch(record + sizeof(G3DPOLY) - 1);
}

void G3DSYSTEM::PrefetchCorners(const G3DSHAPE* shape) {
  if (shape == nullptr)
    return;
  const G3DOBJECT* object = shape->object;
  if (object == nullptr || object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
    return;
  const G3DPOLY* poly = static_cast<const G3DPOLY*>(shape);
  const GEOMETRYDATA* g = static_cast<const G3DPOLYHEDRON*>(object)->GetGeometryData();
  if (g->screenPoints == nullptr || g->cameraPoints == nullptr || g->pointIntensity == nullptr ||
      g->pointHaze == nullptr)
    return;
  for (int k = 0; k < 3; ++k) {
    const unsigned i = static_cast<unsigned>(poly->point[k]);
    if (i >= static_cast<unsigned>(g->numPoints))
      continue;
    __builtin_prefetch(g->screenPoints + i);
    __builtin_prefetch(g->cameraPoints + i);
    __builtin_prefetch(g->pointIntensity + i);
    __builtin_prefetch(g->pointHaze + i);
  }
}

void G3DSYSTEM::SetThreads(int count) {
  count = std::clamp(count, 1, 256);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  count = 1; // a build without threads: the caller draws alone
#endif
  if (count == threads && (count == 1 || pool != nullptr))
    return;
  for (int b = 0; b < bandCount; ++b)
    delete bandDraws[b];
  delete[] bandDraws;
  delete[] bandTop;
  delete[] rowWeight;
  delete pool; // no longer the shared pool either
  bandDraws = nullptr;
  bandTop = nullptr;
  rowWeight = nullptr;
  pool = nullptr;
  bandCount = 0;
  threads = 1;
  if (count == 1)
    return;
  // Two bands a thread: a band that turns out heavier than its share leaves
  // the other threads bands to take meanwhile.
  const int bands = 2 * count;
  bandDraws = new (std::nothrow) G3DDRAW*[static_cast<size_t>(bands)]();
  bandTop = new (std::nothrow) int[static_cast<size_t>(bands) + 1];
  rowWeight = new (std::nothrow) int[BAND_MAX_ROWS + 2];
  if (bandDraws == nullptr || bandTop == nullptr || rowWeight == nullptr) {
    delete[] bandDraws;
    delete[] bandTop;
    delete[] rowWeight;
    bandDraws = nullptr;
    bandTop = nullptr;
    rowWeight = nullptr;
    return;
  }
  for (int b = 0; b < bands; ++b) {
    bandDraws[b] = new (std::nothrow) G3DDRAW;
    if (bandDraws[b] == nullptr) {
      bandCount = b;
      SetThreads(1);
      return;
    }
  }
  bandCount = bands;
  pool = new (std::nothrow) FRAMEPOOL(count);
  if (pool == nullptr) {
    SetThreads(1);
    return;
  }
  threads = count;
  FRAMEPOOL::SetShared(pool);
}

void G3DSYSTEM::CutBands(int top, int bottom) {
  const int height = bottom - top + 1;
  if (height > BAND_MAX_ROWS) {
    for (int b = 0; b <= bandCount; ++b)
      bandTop[b] = top + static_cast<int>(static_cast<int64_t>(height) * b / bandCount);
    return;
  }
  // How many shapes cover each row (from a sample of them), plus one a row
  // for the row's own cost; the bands take equal shares of the sum.
  std::fill(rowWeight, rowWeight + height + 1, 0);
  const int step = std::max(1, numShapes / 65536);
  for (int i = 0; i < numShapes; i += step) {
    const uint32_t rows = static_cast<uint32_t>(sortWork[i]);
    const int t = std::max(RowTopOf(rows), top);
    const int b = std::min(RowBottomOf(rows), bottom);
    if (t > b)
      continue;
    ++rowWeight[t - top];
    --rowWeight[b - top + 1];
  }
  int64_t total = 0;
  int cover = 0;
  for (int r = 0; r < height; ++r) {
    cover += rowWeight[r];
    rowWeight[r] = cover + 1;
    total += rowWeight[r];
  }
  bandTop[0] = top;
  int band = 1;
  int64_t sum = 0;
  for (int r = 0; r < height && band < bandCount; ++r) {
    sum += rowWeight[r];
    while (band < bandCount && sum * bandCount >= total * band)
      bandTop[band++] = top + r + 1;
  }
  for (; band <= bandCount; ++band)
    bandTop[band] = bottom + 1;
}

void G3DSYSTEM::DrawBands() {
  const RECTANGLE port = draw->GetViewPort();
  if (port.bottom < port.top || draw->destination == nullptr || draw->destination->GetBuffer() == nullptr)
    return;
  CutBands(port.top, port.bottom);
  // Row 0 taken here, once: the band threads must not move the image's own
  // row position, which taking it does.
  uint8_t* rowZero = draw->destination->SetOffset(0, 0);
  for (int b = 0; b < bandCount; ++b) {
    G3DDRAW* d = bandDraws[b];
    d->SetDestination(draw->destination);
    d->SetViewDistance(draw->viewDistance);
    d->SetScreenCenter(draw->centerX, draw->centerY);
    d->SetNearClipZ(draw->GetNearClipZ());
    d->shadeFlags = draw->shadeFlags;
    d->faceFlags = draw->faceFlags;
    d->blendTable = draw->blendTable;
    d->hazing = draw->hazing;
    d->hazeTable = draw->hazeTable;
    d->ForgetBlendRow();
    d->SetBand(bandTop[b], bandTop[b + 1] - 1);
    d->SetBandRowZero(rowZero);
  }
  pool->Run(DrawBand, this, bandCount);
}

void G3DSYSTEM::DrawBand(void* context, int band) {
  G3DSYSTEM& s = *static_cast<G3DSYSTEM*>(context);
  const int top = s.bandTop[band];
  const int bottom = s.bandTop[band + 1] - 1;
  if (top > bottom)
    return;
  G3DDRAW* d = s.bandDraws[band];
  const uint64_t* rows = s.sortWork;
  G3DSHAPE* const* table = s.shapeTable;
  const int count = s.numShapes;
  auto inBand = [&](int i) {
    const uint32_t r = static_cast<uint32_t>(rows[i]);
    return RowTopOf(r) <= bottom && RowBottomOf(r) >= top;
  };
  for (int i = 0; i < count; ++i) {
    if (i + PREFETCH_RECORD < count && inBand(i + PREFETCH_RECORD))
      PrefetchShape(table[i + PREFETCH_RECORD]);
    if (i + PREFETCH_CORNERS < count && inBand(i + PREFETCH_CORNERS))
      PrefetchCorners(table[i + PREFETCH_CORNERS]);
    if (inBand(i))
      d->DrawShape(table[i]);
  }
}
