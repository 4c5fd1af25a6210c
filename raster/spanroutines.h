// The span routines: the direct family draws one section of a triangle between
// a left and a right edge; the edge-table family builds one edge per scan line
// and fills the spans between two such tables. All work on the thread's SpanState.
#pragma once

#include <cstdint>

#include "raster/fxpedge.h"
#include "raster/fxpvertex.h"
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
