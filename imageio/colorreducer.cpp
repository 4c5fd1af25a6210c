// COLORREDUCER: the exact path for pictures of few colours, libimagequant
// for the others. The reducer runs on one thread so that its result is the
// same on every machine.
#include "imageio/colorreducer.h"

#include <libimagequant.h>
#include <omp.h>

#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/truecolorimage.h"

namespace {

// Kept per thread, so WasExact answers for the calling thread's own reductions. Calls refused for
// their arguments leave it unchanged.
thread_local bool lastExact = false;

// The picture laid over black, 4 bytes a pixel with alpha 255.
std::vector<uint8_t> Flatten(const TRUECOLORIMAGE& picture) {
  // Works on a copy, so the picture itself keeps its alpha.
  std::vector<uint8_t> rgba(picture.GetPixels());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a != 255)
      for (int c = 0; c < 3; ++c)
        rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    rgba[i + 3] = 255;
  }
  return rgba;
}

// The colours in the order they first appear, and each pixel's index; false
// when there are more than colors.
bool CollectExact(const std::vector<uint8_t>& rgba, int colors, std::vector<uint32_t>* found,
                  std::vector<uint8_t>* indices) {
  std::unordered_map<uint32_t, int> seen;
  // Sized before any early return, because Reduce hands the same buffer to the remapping when the
  // exact path gives up.
  indices->resize(rgba.size() / 4);
  for (size_t p = 0; p < indices->size(); ++p) {
    const uint8_t* c = rgba.data() + p * 4;
    const uint32_t key = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    // A new colour gets the next free number, a known one keeps its own. With colors = 4 the fifth
    // different colour ends the search; at most 256 colours means every index fits a byte.
    auto [it, added] = seen.try_emplace(key, static_cast<int>(found->size()));
    if (added) {
      if (static_cast<int>(found->size()) == colors)
        return false;
      found->push_back(key);
    }
    (*indices)[p] = static_cast<uint8_t>(it->second);
  }
  return true;
}

// One deleter with an overload for each libimagequant type, so that each early return in Reduce
// frees what was created.
struct LIQDELETER {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

} // namespace

bool COLORREDUCER::WasExact() {
  return lastExact;
}

// Tries the exact path first and quantizes only when the picture has too many colours. Both fill
// the same indices and entries, and image and palette are touched only at the end, so a failure
// before that leaves them as they were.
int COLORREDUCER::Reduce(const TRUECOLORIMAGE& picture, int colors, bool dither, IMAGE* image,
                         RGBPALETTE* palette, std::string* error) {
  std::string ignored;
  std::string& why = error != nullptr ? *error : ignored;
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  if (image == nullptr || width <= 0 || height <= 0 || colors < 2 || colors > 256) {
    why = "nothing to reduce";
    return 0;
  }
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgba;
  uint8_t entries[PALETTE_BYTES] = {};
  int used = 0;
  try {
    rgba = Flatten(picture);
    std::vector<uint32_t> found;
    lastExact = CollectExact(rgba, colors, &found, &indices);
    if (lastExact) {
      used = static_cast<int>(found.size());
      for (int i = 0; i < used; ++i) {
        entries[i * 3] = static_cast<uint8_t>(found[i] >> 16);
        entries[i * 3 + 1] = static_cast<uint8_t>(found[i] >> 8);
        entries[i * 3 + 2] = static_cast<uint8_t>(found[i]);
      }
    }
  } catch (const std::bad_alloc&) {
    why = "not enough memory";
    return 0;
  }
  if (!lastExact) {
    // The setting stays in force for the calling thread after Reduce returns.
    omp_set_num_threads(1);
    // Declared before the image and the result, so it is destroyed after them.
    std::unique_ptr<liq_attr, LIQDELETER> attr(liq_attr_create());
    if (attr == nullptr || liq_set_max_colors(attr.get(), colors) != LIQ_OK) {
      why = "the colour reducer cannot start";
      return 0;
    }
    // libimagequant refers to the pixels without copying them, so rgba must stay alive and
    // unchanged as long as input does.
    std::unique_ptr<liq_image, LIQDELETER> input(
        liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    liq_result* raw = nullptr;
    if (input == nullptr || liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) {
      why = "the colour reducer failed";
      return 0;
    }
    std::unique_ptr<liq_result, LIQDELETER> result(raw);
    // Has to come before the remapping, which is where dithering is applied.
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
    if (liq_write_remapped_image(result.get(), input.get(), indices.data(), indices.size()) != LIQ_OK) {
      why = "the colour reducer failed";
      return 0;
    }
    // Fetched after the remapping, which may still refine the colours. The palette belongs to the
    // result, so the entries are copied out before the result is freed.
    const liq_palette* reduced = liq_get_palette(result.get());
    used = static_cast<int>(reduced->count);
    for (int i = 0; i < used; ++i) {
      entries[i * 3] = reduced->entries[i].r;
      entries[i * 3 + 1] = reduced->entries[i].g;
      entries[i * 3 + 2] = reduced->entries[i].b;
    }
  }
  if (!image->Create(IMAGE_FORMAT_8BIT, width, height)) {
    why = "not enough memory";
    return 0;
  }
  // Goes row by row through SetOffset, so the image's rows need not lie end to end.
  for (int y = 0; y < height; ++y)
    std::memcpy(image->SetOffset(0, y), indices.data() + static_cast<size_t>(y) * width, width);
  // Only the entries in use are replaced: 40 colours copy 120 bytes, and the rest of the palette
  // keeps its old values.
  if (palette != nullptr)
    std::memcpy(palette->GetEntry(), entries, static_cast<size_t>(used) * 3);
  return 1;
}
