// SpanState: the one record through which the draw paths hand a section or a
// polygon to the span routines. A thread draws one triangle at a time, so one
// instance a thread serves every routine (the frame's bands draw on several).
#pragma once

#include <cstdint>

#include "raster/fxpedge.h"
#include "raster/fxpgradient.h"

struct SpanState {
  // Edge-table path.
  const FXPEDGE* leftEdge = nullptr;
  const FXPEDGE* rightEdge = nullptr;
  uint8_t* edgeRow = nullptr;
  int32_t edgeRowStep = 0;
  int32_t dUdx = 0;
  int32_t dUdy = 0;
  int32_t dVdx = 0;
  int32_t dVdy = 0;
  int32_t dSdx = 0;
  int32_t dSdy = 0;
  const uint8_t* edgeShadeTable = nullptr;
  const uint8_t* edgeTexture = nullptr;
  int32_t edgeShadeLevels = 0; // rows of edgeShadeTable; levels beyond read the nearest row

  // Direct path: the two edges at the current line and their per-line steps.
  int32_t leftX = 0, leftU = 0, leftV = 0, leftShade = 0, leftHaze = 0;
  int32_t rightX = 0, rightU = 0, rightV = 0, rightShade = 0, rightHaze = 0;
  int32_t leftStepX = 0, leftStepU = 0, leftStepV = 0, leftStepShade = 0, leftStepHaze = 0;
  int32_t rightStepX = 0, rightStepU = 0, rightStepV = 0, rightStepShade = 0, rightStepHaze = 0;
  uint8_t* row = nullptr; // column 0 of the current line
  int32_t rowStep = 0;
  const uint8_t* texture = nullptr;    // 256 x 256 texels
  const uint8_t* shadeTable = nullptr; // level * 256 + colour
  const uint8_t* blendTable = nullptr; // one blend level: source * 256 + destination
  const uint8_t* hazeTable = nullptr;  // level * 256 + colour
  int32_t shadeLevels = 0;             // rows of shadeTable and hazeTable: a level outside
  int32_t hazeLevels = 0;              // them reads the nearest row
  const float* reciprocals = nullptr;  // 1 / n for n below RECIPROCAL_COUNT
  uint32_t colorWord = 0;
  int32_t lineCount = 0;
  // Not 0: while it stays the same, the tables' and textures' contents stay as they are
  // (a frame's shapes), so that what a routine reads from them may be kept
  // from one triangle to the next. 0: they may change between any two.
  uint64_t tableEpoch = 0;
  // The viewport's columns. Rows are clipped by the draw paths before a span
  // routine runs, so the record holds no clip rows.
  int32_t clipLeft = 0, clipRight = 0;

  void SetEdgeTables(const FXPEDGE* left, const FXPEDGE* right);
  void SetRowPointer(uint8_t* rowPointer, int32_t step);
  void SetGradients(const FXPGRADIENT& gradient);
  void SetSpanShadeTable(const uint8_t* table, int32_t levels);
  void SetSpanTexture(const uint8_t* texels);
  // Set for every triangle, so kept inline.
  void SetClipColumns(int32_t left, int32_t right) {
    clipLeft = left;
    clipRight = right;
  }
};

// A table epoch no other caller has had (never 0).
uint64_t NewTableEpoch();

// Entries of the reciprocal table; edge heights and span widths stay below it.
constexpr int RECIPROCAL_COUNT = 30000;

// This thread's record (defined in span_direct.cpp). Initialised without
// code, so that every reader reaches it straight through the thread pointer.
extern constinit thread_local SpanState threadSpanState;
inline SpanState& ThreadSpanState() {
  return threadSpanState;
}
