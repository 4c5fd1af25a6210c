// The span routines: the direct family draws one section of a triangle between
// a left and a right edge; the edge-table family builds one edge per scan line
// and fills the spans between two such tables. All work on the thread's SpanState.
#pragma once

#include <cstdint>

#include "raster/fixedpoint.h"
#include "raster/fxpedge.h"
#include "raster/fxpvertex.h"
#include "raster/sortedpoly.h"
#include "raster/spankind.h"

// Direct family: (colour word, lines of the section, lines to skip at its top,
// clip flag). Each leaves the edges and the row pointer past the section.
using SPANROUTINE = void (*)(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);

void SpanFlat(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanGouraud(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTexture(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureFlat(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureGouraud(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanFlatBlend(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanGouraudBlend(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureBlend(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureFlatBlend(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureGouraudBlend(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanFlatHaze(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanGouraudHaze(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureHaze(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureFlatHaze(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);
void SpanTextureGouraudHaze(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);

// The direct routines by [source][treatment].
inline constexpr SPANROUTINE SPAN_ROUTINES[SPAN_SOURCES][SPAN_TREATMENTS] = {
    {SpanFlat, SpanFlatBlend, SpanFlatHaze},
    {SpanGouraud, SpanGouraudBlend, SpanGouraudHaze},
    {SpanTexture, SpanTextureBlend, SpanTextureHaze},
    {SpanTextureFlat, SpanTextureFlatBlend, SpanTextureFlatHaze},
    {SpanTextureGouraud, SpanTextureGouraudBlend, SpanTextureGouraudHaze},
};

inline SPANROUTINE SpanRoutineOf(SpanSource source, SpanTreatment treatment) {
  return SPAN_ROUTINES[static_cast<int>(source)][static_cast<int>(treatment)];
}

// Direct family, whole triangles: a sorted triangle's one or two sections in
// one call, the edges carried from one section to the next in registers. The
// bytes are those of the section routines called section by section.
struct FastTriangle {
  const SORTEDPOLY* sorted = nullptr;
  bool longLeft = false;  // a general triangle's long edge (top to bottom) is its left one
  uint8_t* row = nullptr; // the top corner's row
  int32_t rowStep = 0;
  int32_t skip = 0;      // rows above the first drawn
  int32_t rowBottom = 0; // the last row drawn
  uint32_t colorWord = 0;
  int32_t clip = 0; // the spans may leave the viewport's columns
};
using TRIANGLEROUTINE = void (*)(const FastTriangle& triangle);

void TriangleFlat(const FastTriangle& triangle);
void TriangleGouraud(const FastTriangle& triangle);
void TriangleTexture(const FastTriangle& triangle);
void TriangleTextureFlat(const FastTriangle& triangle);
void TriangleTextureGouraud(const FastTriangle& triangle);
void TriangleFlatBlend(const FastTriangle& triangle);
void TriangleGouraudBlend(const FastTriangle& triangle);
void TriangleTextureBlend(const FastTriangle& triangle);
void TriangleTextureFlatBlend(const FastTriangle& triangle);
void TriangleTextureGouraudBlend(const FastTriangle& triangle);
void TriangleFlatHaze(const FastTriangle& triangle);
void TriangleGouraudHaze(const FastTriangle& triangle);
void TriangleTextureHaze(const FastTriangle& triangle);
void TriangleTextureFlatHaze(const FastTriangle& triangle);
void TriangleTextureGouraudHaze(const FastTriangle& triangle);

inline constexpr TRIANGLEROUTINE TRIANGLE_ROUTINES[SPAN_SOURCES][SPAN_TREATMENTS] = {
    {TriangleFlat, TriangleFlatBlend, TriangleFlatHaze},
    {TriangleGouraud, TriangleGouraudBlend, TriangleGouraudHaze},
    {TriangleTexture, TriangleTextureBlend, TriangleTextureHaze},
    {TriangleTextureFlat, TriangleTextureFlatBlend, TriangleTextureFlatHaze},
    {TriangleTextureGouraud, TriangleTextureGouraudBlend, TriangleTextureGouraudHaze},
};

inline TRIANGLEROUTINE TriangleRoutineOf(SpanSource source, SpanTreatment treatment) {
  return TRIANGLE_ROUTINES[static_cast<int>(source)][static_cast<int>(treatment)];
}

// Per-line step of one edge value: (end - start) / rows through the
// reciprocal table, rows > 0.
inline int32_t EdgeStep(int32_t start, int32_t end, const float* recip, int32_t rows) {
  // |end - start| < 2^31 and the reciprocal is at most 1: always in range.
  return fxp::TruncInRange(static_cast<float>(fxp::Sub(end, start)) * recip[rows]);
}

// Edge-table family. A builder writes one entry per line from start (the upper
// vertex) to end, plus `extra` lines, and returns the entry after the last.
using EDGEBUILDER = FXPEDGE* (*)(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra);
// A filler draws `lines` spans from the edge cursors and the row pointer.
using SPANFILLER = void (*)(int32_t color, int32_t lines);

FXPEDGE* EdgeFlat(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra);
FXPEDGE* EdgeGouraud(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra);
FXPEDGE* EdgeTexture(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra);
void FillFlat(int32_t color, int32_t lines);
void FillGouraud(int32_t color, int32_t lines);
void FillTexture(int32_t color, int32_t lines);
