// The fifteen direct span routines, generated from one loop (span_lines.h):
// the colour source and the treatment are compile-time options, so every
// combination compiles to a loop that does only its own work. These are the
// portable builds; where the wide loops run, each hands its work to its
// AVX-512 build (span_vector.cpp).
#include <atomic>

#include "raster/span_lines.h"
#include "raster/span_vector.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"

static_assert(!CORV_SPAN_WIDE, "the portable routines are compiled without the wide loops");

constinit thread_local SpanState threadSpanState;

uint64_t NewTableEpoch() {
  // 64 bits: no count of frames comes back to an epoch once taken.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

using namespace spanpixels;

#if CORV_SPAN_HAVE_WIDE
namespace {

// Kinds whose pixel loops have wide forms: their AVX-512 builds differ.
template <Source S, Treatment T>
constexpr bool HAS_WIDE_LOOPS = Kind<S, T>::textured || (S == Source::Flat && T != Treatment::Haze) ||
                                (S == Source::Gouraud && T == Treatment::None);

// Whether a section is drawn by its AVX-512 build: where the wide loops run,
// for the kinds that have them.
template <Source S, Treatment T> [[gnu::always_inline]] inline bool WideSection() {
  if constexpr (HAS_WIDE_LOOPS<S, T>)
    return spanvector::HaveBytePermute();
  else
    return false;
}

// The same for a whole triangle; solid ones only from the size where their
// wide loops pay (the smaller ones draw as fast here).
template <Source S, Treatment T> [[gnu::always_inline]] inline bool WideTriangle(const FastTriangle& t) {
  if constexpr (HAS_WIDE_LOOPS<S, T>) {
    if (!spanvector::HaveBytePermute())
      return false;
    if constexpr (S == Source::Flat && T == Treatment::None)
      return LargeTriangle(*t.sorted, WIDE_FLAT_TRIANGLE_PIXELS);
    if constexpr (S == Source::Gouraud && T == Treatment::None)
      return LargeTriangle(*t.sorted);
    return true;
  } else {
    return false;
  }
}

} // namespace

#define CORV_HAND_OVER(test, call)                                                                           \
  if (test) {                                                                                                \
    spanvector::wide::call;                                                                                  \
    return;                                                                                                  \
  }
#else
#define CORV_HAND_OVER(test, call)
#endif

#define CORV_SPAN(name, source, treatment)                                                                   \
  void name(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip) {                                 \
    CORV_HAND_OVER((WideSection<Source::source, Treatment::treatment>()),                                    \
                   name(colorWord, lines, skip, clip))                                                       \
    Section<Source::source, Treatment::treatment>(colorWord, lines, skip, clip);                             \
  }

CORV_SPAN(SpanFlat, Flat, None)
CORV_SPAN(SpanGouraud, Gouraud, None)
CORV_SPAN(SpanTexture, Texture, None)
CORV_SPAN(SpanTextureFlat, TextureFlat, None)
CORV_SPAN(SpanTextureGouraud, TextureGouraud, None)
CORV_SPAN(SpanFlatBlend, Flat, Blend)
CORV_SPAN(SpanGouraudBlend, Gouraud, Blend)
CORV_SPAN(SpanTextureBlend, Texture, Blend)
CORV_SPAN(SpanTextureFlatBlend, TextureFlat, Blend)
CORV_SPAN(SpanTextureGouraudBlend, TextureGouraud, Blend)
CORV_SPAN(SpanFlatHaze, Flat, Haze)
CORV_SPAN(SpanGouraudHaze, Gouraud, Haze)
CORV_SPAN(SpanTextureHaze, Texture, Haze)
CORV_SPAN(SpanTextureFlatHaze, TextureFlat, Haze)
CORV_SPAN(SpanTextureGouraudHaze, TextureGouraud, Haze)

#undef CORV_SPAN

#define CORV_TRIANGLE(name, source, treatment)                                                               \
  void name(const FastTriangle& triangle) {                                                                  \
    CORV_HAND_OVER((WideTriangle<Source::source, Treatment::treatment>(triangle)), name(triangle))           \
    Triangle<Source::source, Treatment::treatment>(triangle);                                                \
  }

CORV_TRIANGLE(TriangleFlat, Flat, None)
CORV_TRIANGLE(TriangleGouraud, Gouraud, None)
CORV_TRIANGLE(TriangleTexture, Texture, None)
CORV_TRIANGLE(TriangleTextureFlat, TextureFlat, None)
CORV_TRIANGLE(TriangleTextureGouraud, TextureGouraud, None)
CORV_TRIANGLE(TriangleFlatBlend, Flat, Blend)
CORV_TRIANGLE(TriangleGouraudBlend, Gouraud, Blend)
CORV_TRIANGLE(TriangleTextureBlend, Texture, Blend)
CORV_TRIANGLE(TriangleTextureFlatBlend, TextureFlat, Blend)
CORV_TRIANGLE(TriangleTextureGouraudBlend, TextureGouraud, Blend)
CORV_TRIANGLE(TriangleFlatHaze, Flat, Haze)
CORV_TRIANGLE(TriangleGouraudHaze, Gouraud, Haze)
CORV_TRIANGLE(TriangleTextureHaze, Texture, Haze)
CORV_TRIANGLE(TriangleTextureFlatHaze, TextureFlat, Haze)
CORV_TRIANGLE(TriangleTextureGouraudHaze, TextureGouraud, Haze)

#undef CORV_TRIANGLE

#undef CORV_HAND_OVER
