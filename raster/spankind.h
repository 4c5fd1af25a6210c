// SpanSource and SpanTreatment: the two choices that name a direct span
// routine, in the one order the routine table, the pixel loops and the tests use.
#pragma once

// Where a pixel's colour comes from: the colour, the colour along a shade
// row stepped across the span, a texel, a texel through the triangle's one
// shade row, a texel through a stepped shade row.
enum class SpanSource { Flat, Gouraud, Texture, TextureFlat, TextureGouraud };
// What is done to it before it is stored: nothing, a blend with the
// destination, a haze row stepped across the span.
enum class SpanTreatment { None, Blend, Haze };

constexpr int SPAN_SOURCES = 5;
constexpr int SPAN_TREATMENTS = 3;
