// Wide-vector span loops for processors that have them, chosen at run time;
// they write exactly the bytes the portable loops write. Internal to the span
// routines.
#pragma once

#include <cstdint>

struct FastTriangle;

// Whether this build has the wide loops at all: x86 processors, where they
// are chosen at run time. Other targets (the web build) have only the
// portable loops.
#if defined(__x86_64__) || defined(__i386__)
#define CORV_SPAN_HAVE_WIDE 1
#else
#define CORV_SPAN_HAVE_WIDE 0
#endif

namespace spanvector {

// Whether the wide loops run: the processor has them and they are enabled.
// Read once per section, so kept inline.
extern bool wideActive;

// True when the processor has 512-bit byte permutes (and they are enabled).
inline bool HaveBytePermute() {
  return wideActive;
}

// Whether the 256-bit loops run: the processor has 256-bit byte shuffles and
// the wide loops are enabled.
extern bool shuffleActive;
inline bool HaveByteShuffle() {
  return shuffleActive;
}

// Enables or disables the wide loops (for tests of the portable ones);
// returns the previous setting.
bool EnableWideSpans(bool enable);

// dst[i] = row[dst[i]] for count pixels: a table row of 256 entries applied
// in place, 64 pixels per step.
void MapInPlace(uint8_t* dst, int32_t count, const uint8_t* row);

// count bytes of c from dst on, count >= 64, with 64-byte stores.
void Fill(uint8_t* dst, uint8_t c, int32_t count);

// The same with 256-bit shuffles, 32 pixels per step; count >= 32.
void MapInPlace32(uint8_t* dst, int32_t count, const uint8_t* row);

// count bytes of c from dst on, count >= 32, with 32-byte stores.
void Fill32(uint8_t* dst, uint8_t c, int32_t count);

// Bytes a level column holds: 256 levels and room to read a 128-byte window
// from any of them.
constexpr int32_t LEVEL_COLUMN_BYTES = 384;

// A Gouraud span from one colour's column of shade entries, 64 pixels per
// step: dst[k] = column[(s + k * ds) >> 16] for k < count, with the sums
// wrapping as the portable loop's do. Every level of the span must lie in
// [low, high], 0 <= low <= high < 256, and only those entries are read.
void GouraudSpan(uint8_t* dst, int32_t count, int32_t s, int32_t ds, const uint8_t* column, int32_t low,
                 int32_t high);

// What a textured span stores from each pixel's texel x.
enum class TexelUse {
  Texel,  // x
  Row,    // table[x]: one shade row for the span
  Blend,  // table[x * 256 + the destination byte]
  Levels, // table[((s + k * ds) >> 8) * 256 + x], every level inside the table
};

// Whether a span's texels can be read from whole texture rows: its v moves
// by less than one texel over 64 pixels, so that 64 pixels meet at most two
// rows.
inline bool TexelRowsFit(uint32_t dv) {
  const int32_t step = static_cast<int32_t>(dv);
  return step > -4 && step < 4;
}

// A textured span 64 pixels a step, for spans where TexelRowsFit: the
// texels of pixel k is texels[TexelIndex(u + k * du, v + k * dv)] (the sums
// wrapping as the portable loop's do), looked up in the one or two texture
// rows of each step held in registers; levels only for Levels, where the
// table has at most 256 rows.
void TexelRowsSpan(TexelUse use, uint8_t* dst, int32_t count, uint32_t u, uint32_t v, uint32_t du,
                   uint32_t dv, int32_t s, int32_t ds, const uint8_t* texels, const uint8_t* table);

// A textured section's edges at its current line and their per-line steps.
struct TexturedEdges {
  int32_t lx, rx, lu, ru, lv, rv, ls, rs, lh, rh;
  int32_t dlx, drx, dlu, dru, dlv, drv, dls, drs, dlh, drh;
};

// Lines worked out side by side.
constexpr int32_t SPAN_LINES = 8;

// What the section loop needs of each line's span: where it starts, how
// many pixels it draws (none when count <= 0) and its values at its first
// drawn pixel with their steps, as the section loop works them out one line
// at a time.
struct TexturedLines {
  int32_t start[SPAN_LINES];
  int32_t count[SPAN_LINES];
  uint32_t u[SPAN_LINES], v[SPAN_LINES], du[SPAN_LINES], dv[SPAN_LINES];
  int32_t s[SPAN_LINES], ds[SPAN_LINES], h[SPAN_LINES], dh[SPAN_LINES];
  uint32_t levelsInside, hazeInside; // bit k for line k
};

// The spans of the next `lines` (at most SPAN_LINES) lines of a textured
// section, shade and haze (8 fraction bits) only when asked. With `clip`
// they are clipped to columns clipLeft .. clipRight.
void TexturedSpans(const TexturedEdges& e, int32_t lines, bool clip, int32_t clipLeft, int32_t clipRight,
                   bool shade, int32_t shadeLevels, bool haze, int32_t hazeLevels, TexturedLines* out);

// A Gouraud section's edges at its current line and their per-line steps.
struct GouraudEdges {
  int32_t lx, rx, ls, rs;
  int32_t dlx, drx, dls, drs;
};

// What the wide Gouraud triangle loop works out of each line's span, as the
// line loop does one line at a time (the step only where the line is two
// pixels wide or more before clipping: a one-pixel line never reads it).
struct GouraudLines {
  int32_t start[SPAN_LINES];
  int32_t count[SPAN_LINES];
  int32_t s[SPAN_LINES], ds[SPAN_LINES];
  uint32_t levelsInside; // bit k for line k
};

// The spans of the next `lines` (1 to SPAN_LINES) lines of a Gouraud section
// by the wide triangle loop's own code (for the tests); with `clip`, clipped
// to columns clipLeft .. clipRight.
void GouraudSpans(const GouraudEdges& e, int32_t lines, bool clip, int32_t clipLeft, int32_t clipRight,
                  int32_t shadeLevels, GouraudLines* out);

// The fifteen direct routines and their whole-triangle forms built for the
// processors with the wide loops (span_vector.cpp), from the same templates
// as the portable ones (spanroutines.h), which hand over to these while
// HaveBytePermute(). Inside them the pixel loops are inlined, so a span
// costs no call into the wide loops.
namespace wide {
#define CORV_WIDE_ROUTINE(source, treatment)                                                                 \
  void Span##source##treatment(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip);               \
  void Triangle##source##treatment(const FastTriangle& triangle);
CORV_WIDE_ROUTINE(Flat, )
CORV_WIDE_ROUTINE(Gouraud, )
CORV_WIDE_ROUTINE(Texture, )
CORV_WIDE_ROUTINE(TextureFlat, )
CORV_WIDE_ROUTINE(TextureGouraud, )
CORV_WIDE_ROUTINE(Flat, Blend)
CORV_WIDE_ROUTINE(Gouraud, Blend)
CORV_WIDE_ROUTINE(Texture, Blend)
CORV_WIDE_ROUTINE(TextureFlat, Blend)
CORV_WIDE_ROUTINE(TextureGouraud, Blend)
CORV_WIDE_ROUTINE(Flat, Haze)
CORV_WIDE_ROUTINE(Gouraud, Haze)
CORV_WIDE_ROUTINE(Texture, Haze)
CORV_WIDE_ROUTINE(TextureFlat, Haze)
CORV_WIDE_ROUTINE(TextureGouraud, Haze)
#undef CORV_WIDE_ROUTINE
} // namespace wide

} // namespace spanvector
