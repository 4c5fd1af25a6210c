// Fuzz target of the animation file: an animation that loads shows every
// frame (each one twice, and backwards), and after a save and a load shows
// the same pixels in every frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/inputfile.h"
#include "graphics/animimage.h"

namespace {

std::vector<uint8_t> Pixels(ANIMIMAGE& image, int frame) {
  image.SetFrame(frame);
  const uint8_t* pixels = image.GetBuffer();
  return std::vector<uint8_t>(pixels, pixels + image.GetImageSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ANIMIMAGE image;
  if (!image.Load(WriteInputFile(data, size))) {
    Require(image.GetNumFrames() == 0 && image.GetBaseImage() == nullptr,
            "a rejected animation left frames behind");
    return 0;
  }
  int frames = image.GetNumFrames();
  Require(image.GetBuffer() != nullptr && image.GetBaseImage() != nullptr,
          "a loaded animation has no pixels");
  // At most 64 frames are shown, to keep every input quick.
  int shown = frames < 64 ? frames : 64;
  for (int i = 0; i < shown; ++i)
    image.SetFrame(i);
  for (int i = shown - 1; i >= 0; --i)
    image.SetFrame(i);
  image.SetFrame(frames);
  image.SetFrame(-1);
  if (int64_t{image.GetImageSize()} * shown > (1 << 22))
    return 0;
  Require(image.Save(SavePath().c_str()) == 1, "a loaded animation did not save");
  ANIMIMAGE back;
  Require(back.Load(SavePath().c_str()) == 1, "a saved animation did not load back");
  Require(back.GetNumFrames() == frames && back.GetWidth() == image.GetWidth() &&
              back.GetHeight() == image.GetHeight() && back.GetFormat() == image.GetFormat(),
          "a saved animation came back with another size");
  for (int i = 0; i < shown; ++i)
    Require(Pixels(back, i) == Pixels(image, i), "a saved animation shows another frame");
  std::remove(SavePath().c_str());
  return 0;
}
