// G3DSYSTEM's frame on several threads: the shapes' rows, the screen cut
// into bands of rows where the shapes balance, and every band drawn by
// its own draw context with all sorted shapes clipped to its rows. Each row
// is drawn by one band exactly as one context would draw it, in the same
// order, so the picture does not depend on the number of threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "graphics/image.h"
#include "raster/g3ddraw.h"
#include "scene/framepool.h"
#include "scene/frametimes.h"
#include "scene/g3dpoly.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dshape.h"
#include "scene/g3dsystem.h"
#include "scene/shaperows.h"

namespace {

// How many shapes ahead of the one drawn its record and its corners are asked
// for, where a band looks through the shapes itself.
constexpr int PREFETCH_RECORD = 32;
constexpr int PREFETCH_CORNERS = 12;

inline int RowTopOf(uint32_t rows) {
  return SHAPEROWS::Top(rows);
}
inline int RowBottomOf(uint32_t rows) {
  return SHAPEROWS::Bottom(rows);
}

// The bands a shape's rows meet within top..bottom, the first above and the
// last below; NO_BANDS (the first past the last) when they meet none.
constexpr uint32_t NO_BANDS = 0xFFFF0000u;
inline uint32_t BandsOf(uint32_t rows, int top, int bottom, const uint16_t* bandOf) {
  const int t = std::max(RowTopOf(rows), top);
  const int b = std::min(RowBottomOf(rows), bottom);
  if (t > b)
    return NO_BANDS;
  return static_cast<uint32_t>(bandOf[t - top]) << 16 | bandOf[b - top];
}
inline int FirstBand(uint32_t bands) {
  return static_cast<int>(bands >> 16);
}
inline int LastBand(uint32_t bands) {
  return static_cast<int>(bands & 0xFFFFu);
}

} // namespace

// The rows a shape may draw (SHAPEROWS::Of for a triangle of a mesh; every
// row for any other shape).
uint32_t G3DSYSTEM::ShapeRowsOf(const G3DSHAPE* shape, float nearClipZ, const float* box) {
  const G3DOBJECT* object = shape->object;
  if (object == nullptr || object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
    return SHAPEROWS::ALL;
  const G3DPOLY* poly = static_cast<const G3DPOLY*>(shape);
  const GEOMETRYDATA* g = static_cast<const G3DPOLYHEDRON*>(object)->GetGeometryData();
  if (g->screenPoints == nullptr)
    return SHAPEROWS::ALL;
  return SHAPEROWS::Of(g->screenPoints, g->numPoints, poly->point, nearClipZ, box);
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
  if (g->screenPoints == nullptr)
    return;
  for (int k = 0; k < 3; ++k) {
    const unsigned i = static_cast<unsigned>(poly->point[k]);
    if (i >= static_cast<unsigned>(g->numPoints))
      continue;
    // One record a corner; it may straddle two lines.
    const char* corner = reinterpret_cast<const char*>(g->screenPoints + i);
    __builtin_prefetch(corner);
    __builtin_prefetch(corner + sizeof(G3DSCREENPOINT) - 1);
  }
}

void G3DSYSTEM::SetThreads(int count) {
  count = std::clamp(count, 1, 256);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  count = 1; // a build without threads: the caller draws alone
#endif
  if (count == threads && (count == 1 || pool != nullptr))
    return;
  FreeBands();
  if (count == 1)
    return;
  MakeBands(count);
}

void G3DSYSTEM::FreeBands() {
  for (int b = 0; b < bandCount; ++b)
    delete bandDraws[b];
  delete[] bandDraws;
  delete[] bandTop;
  delete[] rowWeight;
  delete[] rowBand;
  delete[] digitCounts;
  delete[] bandCounts;
  delete[] bandFirst;
  delete[] bandTime;
  delete[] lastBandTop;
  delete[] rowScale;
  delete pool; // no longer the shared pool either
  bandDraws = nullptr;
  bandTop = nullptr;
  rowWeight = nullptr;
  rowBand = nullptr;
  digitCounts = nullptr;
  bandCounts = nullptr;
  bandFirst = nullptr;
  bandTime = nullptr;
  lastBandTop = nullptr;
  rowScale = nullptr;
  lastBands = 0;
  sortRanges = 0;
  bandsListed = false;
  sortedRows = nullptr;
  bandShapes = nullptr;
  pool = nullptr;
  bandCount = 0;
  threads = 1;
}

void G3DSYSTEM::MakeBands(int count) {
  // Two bands a thread: a band that turns out heavier than its share leaves
  // the other threads bands to take meanwhile. The sort's passes cut the
  // table into as many ranges.
  const int bands = 2 * count;
  const int ranges = 2 * count;
  constexpr size_t TOP_BUCKETS = 2048; // the buckets of the sort's first pass
  bandDraws = new (std::nothrow) G3DDRAW*[static_cast<size_t>(bands)]();
  bandTop = new (std::nothrow) int[static_cast<size_t>(bands) + 1];
  rowWeight = new (std::nothrow) int[BAND_MAX_ROWS + 2];
  rowBand = new (std::nothrow) uint16_t[BAND_MAX_ROWS];
  digitCounts = new (std::nothrow) uint32_t[static_cast<size_t>(ranges) * TOP_BUCKETS];
  bandCounts = new (std::nothrow) int[static_cast<size_t>(ranges) * static_cast<size_t>(bands)];
  bandFirst = new (std::nothrow) int[static_cast<size_t>(bands) + 1];
  bandTime = new (std::nothrow) double[static_cast<size_t>(bands)]();
  lastBandTop = new (std::nothrow) int[static_cast<size_t>(bands) + 1];
  rowScale = new (std::nothrow) float[BAND_MAX_ROWS];
  if (bandDraws == nullptr || bandTop == nullptr || rowWeight == nullptr || rowBand == nullptr ||
      digitCounts == nullptr || bandCounts == nullptr || bandFirst == nullptr || bandTime == nullptr ||
      lastBandTop == nullptr || rowScale == nullptr) {
    FreeBands();
    return;
  }
  sortRanges = ranges;
  for (int b = 0; b < bands; ++b) {
    bandDraws[b] = new (std::nothrow) G3DDRAW;
    if (bandDraws[b] == nullptr) {
      bandCount = b;
      FreeBands();
      return;
    }
  }
  bandCount = bands;
  pool = new (std::nothrow) FRAMEPOOL(count);
  if (pool == nullptr) {
    FreeBands();
    return;
  }
  threads = count;
  FRAMEPOOL::SetShared(pool);
}

void G3DSYSTEM::CutBands(int top, int bottom) {
  const int height = bottom - top + 1;
  if (height > BAND_MAX_ROWS) {
    frameBands = bandCount;
    for (int b = 0; b <= frameBands; ++b)
      bandTop[b] = top + static_cast<int>(static_cast<int64_t>(height) * b / frameBands);
    return;
  }
  // How many shapes cover each row (from a sample of them, a thousand or
  // so a band: this runs on one thread, and the rows' scales by time make
  // up for what the sample misses), plus one a row for the row's own cost;
  // the bands take equal shares of the sum.
  std::fill(rowWeight, rowWeight + height + 1, 0);
  const int samples = std::max(4096, 1024 * bandCount);
  const int step = std::max(1, numShapes / samples);
  for (int i = 0; i < numShapes; i += step) {
    const uint32_t rows = shapeRows[i];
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
  // A frame of little work is drawn in fewer bands, or by the caller alone:
  // waking the other threads and moving the shapes' records into their
  // caches would cost more than they save. The picture is the same.
  const int64_t work = numShapes + (total - height) * step / BAND_ROWS_PER_SHAPE;
  const int64_t bands = bandWork > 0 ? work / bandWork : bandCount;
  frameBands = bands < 2 ? 0 : static_cast<int>(std::min<int64_t>(bands, bandCount));
  if (frameBands == 0)
    return;
  WeighRowsByTime(top, height);
  total = 0;
  for (int r = 0; r < height; ++r)
    total += rowWeight[r];
  bandTop[0] = top;
  int band = 1;
  int64_t sum = 0;
  for (int r = 0; r < height && band < frameBands; ++r) {
    sum += rowWeight[r];
    while (band < frameBands && sum * frameBands >= total * band)
      bandTop[band++] = top + r + 1;
  }
  for (; band <= frameBands; ++band)
    bandTop[band] = bottom + 1;
  for (int b = 0; b < frameBands; ++b)
    for (int r = bandTop[b]; r < bandTop[b + 1]; ++r)
      rowBand[r - top] = static_cast<uint16_t>(b);
}

void G3DSYSTEM::WeighRowsByTime(int top, int height) {
  if (lastBands < 2 || lastTop != top || lastHeight != height) {
    // Another viewport, or no bands before: the rows start alike.
    std::fill(rowScale, rowScale + height, 1.0f);
  } else {
    // Each band before: its time over its weight (as scaled then), against
    // that of them all. Its rows' scales move a root of the way there each
    // frame, held to a few times, as a band's time also moves with whatever
    // else the machine runs; over frames the bands' times come to agree.
    double allTime = 0, allWeight = 0;
    for (int b = 0; b < lastBands; ++b) {
      for (int r = lastBandTop[b]; r < lastBandTop[b + 1]; ++r)
        allWeight += static_cast<double>(rowWeight[r - top]) * rowScale[r - top];
      allTime += bandTime[b];
    }
    if (allTime > 0 && allWeight > 0)
      for (int b = 0; b < lastBands; ++b) {
        double weight = 0;
        for (int r = lastBandTop[b]; r < lastBandTop[b + 1]; ++r)
          weight += static_cast<double>(rowWeight[r - top]) * rowScale[r - top];
        if (weight <= 0 || bandTime[b] <= 0)
          continue;
        const float step =
            static_cast<float>(std::sqrt(std::clamp(bandTime[b] * allWeight / (allTime * weight), 0.5, 2.0)));
        for (int r = lastBandTop[b]; r < lastBandTop[b + 1]; ++r)
          rowScale[r - top] *= step;
      }
    // Only how the rows compare matters: the scales kept about 1 on average.
    double mean = 0;
    for (int r = 0; r < height; ++r)
      mean += rowScale[r];
    mean /= height;
    for (int r = 0; r < height; ++r)
      rowScale[r] = std::clamp(static_cast<float>(rowScale[r] / mean), 0.125f, 8.0f);
  }
  for (int r = 0; r < height; ++r)
    rowWeight[r] = static_cast<int>(std::min(static_cast<float>(rowWeight[r]) * rowScale[r] * 64.0f, 1.0e9f));
}

bool G3DSYSTEM::StartBands(int ranges) {
  const RECTANGLE port = draw->GetViewPort();
  listTop = port.top;
  listBottom = port.bottom;
  if (port.bottom < port.top)
    return false;
  CutBands(port.top, port.bottom);
  // Even with a few bands the lists pay: a band that looks through every
  // shape itself does fewer instructions but draws slower, its look-ahead
  // shorter.
  return frameBands > 0 && port.bottom - port.top + 1 <= BAND_MAX_ROWS && ranges <= sortRanges;
}

// A shape in every band its rows meet: most shapes of a large mesh meet
// one. Counted by range and band, then each range's shapes written after
// those of the ranges before it, so a band's list is in drawing order.
void G3DSYSTEM::CountBands(int range, uint32_t* rowsSorted, int begin, int end) {
  const int top = listTop;
  const int bottom = listBottom;
  const uint16_t* bandOf = rowBand;
  int* c = bandCounts + static_cast<size_t>(range) * static_cast<size_t>(frameBands);
  std::fill(c, c + frameBands, 0);
  for (int i = begin; i < end; ++i) {
    const uint32_t bands = BandsOf(rowsSorted[i], top, bottom, bandOf);
    rowsSorted[i] = bands;
    const int first = FirstBand(bands), last = LastBand(bands);
    if (first == last) {
      ++c[first]; // most shapes: one band
      continue;
    }
    for (int k = first; k <= last; ++k)
      ++c[k];
  }
}

void G3DSYSTEM::ListBands(const uint32_t* sortedBands, uint32_t* sortedAt, int64_t room, int ranges) {
  const int count = numShapes;
  const int bands = frameBands;
  FRAMEPOOL* const threads = ranges > 1 ? pool : nullptr;
  auto each = [&](const auto& body) {
    if (threads == nullptr)
      body(0, 0, count);
    else
      threads->Split(count, ranges, body);
  };
  int* counts = bandCounts;
  int64_t sum = 0;
  for (int k = 0; k < bands; ++k) {
    bandFirst[k] = static_cast<int>(std::min<int64_t>(sum, room));
    for (int r = 0; r < ranges; ++r) {
      int& c = counts[static_cast<size_t>(r) * static_cast<size_t>(bands) + static_cast<size_t>(k)];
      const int n = c;
      c = static_cast<int>(std::min<int64_t>(sum, room));
      sum += n;
    }
  }
  if (sum > room)
    return; // shapes over many bands: each band looks through every shape instead
  bandFirst[bands] = static_cast<int>(sum);
  each([&](int r, int begin, int end) {
    int* c = counts + static_cast<size_t>(r) * static_cast<size_t>(bands);
    for (int i = begin; i < end; ++i) {
      const uint32_t bands = sortedBands[i];
      const int first = FirstBand(bands), last = LastBand(bands);
      if (first == last) {
        sortedAt[c[first]++] = static_cast<uint32_t>(i);
        continue;
      }
      for (int k = first; k <= last; ++k)
        sortedAt[c[k]++] = static_cast<uint32_t>(i);
    }
  });
  bandShapes = sortedAt;
  bandsListed = true;
  FRAMETIMES::Mark(10, "band-lists");
}

void G3DSYSTEM::DrawBands() {
  const RECTANGLE port = draw->GetViewPort();
  if (port.bottom < port.top || draw->destination == nullptr || draw->destination->GetBuffer() == nullptr ||
      sortedRows == nullptr)
    return;
  // Row 0 taken here, once: the band threads must not move the image's own
  // row position, which taking it does.
  uint8_t* rowZero = draw->destination->SetOffset(0, 0);
  for (int b = 0; b < frameBands; ++b) {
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
    d->SetBand(bandTop[b], bandTop[b + 1] - 1);
    d->BeginShapes();
    d->SetBandRowZero(rowZero);
  }
  pool->Run(DrawBand, this, frameBands);
  lastBands = frameBands;
  lastTop = port.top;
  lastHeight = port.bottom - port.top + 1;
  std::copy(bandTop, bandTop + frameBands + 1, lastBandTop);
}

void G3DSYSTEM::DrawBand(void* context, int band) {
  G3DSYSTEM& s = *static_cast<G3DSYSTEM*>(context);
  const int top = s.bandTop[band];
  const int bottom = s.bandTop[band + 1] - 1;
  s.bandTime[band] = 0;
  if (top > bottom)
    return;
  // How long the band takes, for the next frame's cut.
  struct TIMED {
    double& time;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~TIMED() {
      time = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } timed{s.bandTime[band]};
  G3DDRAW* d = s.bandDraws[band];
  G3DSHAPE* const* table = s.shapeTable;
  if (s.bandsListed) {
    const uint32_t* list = s.bandShapes + s.bandFirst[band];
    const int n = s.bandFirst[band + 1] - s.bandFirst[band];
    // The draw context's own flattened loop: it draws a band's shapes
    // faster than DrawShape called shape by shape here.
    d->DrawShapesAt(table, list, n);
    return;
  }
  // Without lists the band looks through the sorted rows (or bands) itself,
  // a step at a time, and keeps the positions of the shapes it draws in a
  // ring, far enough ahead of the one drawn for the prefetches.
  const uint32_t* rows = s.sortedRows;
  const int count = s.numShapes;
  const bool byBands = s.sortedBands;
  auto inBand = [&](int i) {
    const uint32_t r = rows[i];
    if (byBands)
      return FirstBand(r) <= band && LastBand(r) >= band;
    return RowTopOf(r) <= bottom && RowBottomOf(r) >= top;
  };
  constexpr int RING = 256, STEP = 64;
  static_assert(PREFETCH_RECORD + STEP <= RING && (RING & (RING - 1)) == 0);
  uint32_t ring[RING];
  int drawn = 0, listed = 0, scanned = 0;
  auto keep = [&](int i) {
    __builtin_prefetch(table + i);
    ring[listed++ & (RING - 1)] = static_cast<uint32_t>(i);
  };
  auto scan = [&]() {
    const int stop = std::min(count, scanned + STEP);
    int i = scanned;
    for (; i < stop; ++i)
      if (inBand(i))
        keep(i);
    scanned = stop;
  };
  for (;;) {
    while (listed - drawn <= PREFETCH_RECORD && scanned < count)
      scan();
    if (drawn == listed)
      return;
    if (listed - drawn > PREFETCH_RECORD)
      PrefetchShape(table[ring[(drawn + PREFETCH_RECORD) & (RING - 1)]]);
    if (listed - drawn > PREFETCH_CORNERS)
      PrefetchCorners(table[ring[(drawn + PREFETCH_CORNERS) & (RING - 1)]]);
    d->DrawShape(table[ring[drawn++ & (RING - 1)]]);
  }
}
