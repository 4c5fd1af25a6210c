// Fitting, centring and whole-factor replication of the picture.
#include "host/windowlayout.h"

#include <algorithm>
#include <cstdint>

namespace {

// The picture's height at the monitor's shape for its width, to the nearest
// pixel (200 lines of 5 : 6 pixels are 240).
int ShapedHeight(int height, int across, int down, bool square) {
  // The ratio across : down is the shape of one pixel, so square pixels leave the height as it is.
  if (square)
    return height;
  // Adding across before dividing by twice across rounds to the nearest pixel: 7 lines of 5 : 6
  // pixels give (84 + 5) / 10 = 8, for an exact 8.4.
  return static_cast<int>((2LL * height * down + across) / (2LL * across));
}

} // namespace

int WholeFactorDown(int xFactor, int across, int down, bool square) {
  // An aspect that is zero or negative counts as square, which also keeps the division below away
  // from a zero divisor.
  if (square || across <= 0 || down <= 0)
    return std::max(1, xFactor);
  // The same rounding: at 5 : 6 a factor of 3 gives (36 + 5) / 10 = 4, for an exact 3.6. Very wide
  // pixels can round to 0, hence the lower bound of 1.
  return std::max(1, static_cast<int>((2LL * xFactor * down + across) / (2LL * across)));
}

WINDOWLAYOUT LayOutPicture(int pictureWidth, int pictureHeight, int across, int down, int outputWidth,
                           int outputHeight, const WINDOWLAYOUTOPTIONS& options) {
  WINDOWLAYOUT layout;
  if (pictureWidth <= 0 || pictureHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
    return layout;
  // From here on 1 : 1 stands for square pixels, so the calls of WholeFactorDown below can pass
  // false.
  if (options.squarePixels || across <= 0 || down <= 0)
    across = down = 1;
  auto fitsTexture = [&](int xFactor, int yFactor) {
    return (options.maxTextureWidth <= 0 || int64_t{pictureWidth} * xFactor <= options.maxTextureWidth) &&
           (options.maxTextureHeight <= 0 || int64_t{pictureHeight} * yFactor <= options.maxTextureHeight);
  };

  if (options.wholeFactorsOnly) {
    // Factor 1 is taken untested, so a picture larger than the output is cropped instead of
    // refused. For 320x200 at 5 : 6 in 1280x1000, k climbs to 4 with 5 down, which fits exactly.
    int k = 1;
    while (int64_t{pictureWidth} * (k + 1) <= outputWidth &&
           int64_t{pictureHeight} * WholeFactorDown(k + 1, across, down, false) <= outputHeight &&
           fitsTexture(k + 1, WholeFactorDown(k + 1, across, down, false)))
      ++k;
    layout.xFactor = k;
    layout.yFactor = WholeFactorDown(k, across, down, false);
    layout.width = pictureWidth * layout.xFactor;
    layout.height = pictureHeight * layout.yFactor;
  } else {
    // The largest rectangle of the monitor's shape in the output.
    const int64_t shapeW = int64_t{pictureWidth} * across, shapeH = int64_t{pictureHeight} * down;
    // Compares the two width-to-height ratios by cross-multiplying, so nothing is rounded before
    // the choice. For 320x200 at 5 : 6 the shape is 1600 : 1200; in 1920x1080 the height is the
    // limit and the width becomes 1440.
    if (int64_t{outputWidth} * shapeH <= int64_t{outputHeight} * shapeW) {
      layout.width = outputWidth;
      layout.height = static_cast<int>((2 * int64_t{outputWidth} * shapeH + shapeW) / (2 * shapeW));
    } else {
      layout.height = outputHeight;
      layout.width = static_cast<int>((2 * int64_t{outputHeight} * shapeW + shapeH) / (2 * shapeH));
    }
    // Rounding can bring a very thin shape down to 0.
    layout.width = std::clamp(layout.width, 1, outputWidth);
    layout.height = std::clamp(layout.height, 1, outputHeight);
    // The factors round down, so replication stays within the drawn size when that is at least the
    // picture's: 1440x1080 from 320x200 gives 4 and 5, and the linear pass stretches 1280x1000 the
    // rest of the way.
    layout.xFactor = std::max(1, layout.width / pictureWidth);
    layout.yFactor = std::max(1, layout.height / pictureHeight);
    while (layout.xFactor > 1 && !fitsTexture(layout.xFactor, 1))
      --layout.xFactor;
    while (layout.yFactor > 1 && !fitsTexture(1, layout.yFactor))
      --layout.yFactor;
    layout.linearPass =
        layout.width != pictureWidth * layout.xFactor || layout.height != pictureHeight * layout.yFactor;
  }
  layout.x = (outputWidth - layout.width) / 2;
  layout.y = (outputHeight - layout.height) / 2;
  return layout;
}

void InitialWindowSize(int pictureWidth, int pictureHeight, int across, int down, int scale,
                       const WINDOWLAYOUTOPTIONS& options, int& width, int& height) {
  scale = std::max(1, scale);
  width = pictureWidth * scale;
  // The two modes can differ in height: 320x200 at scale 3 is 4 x 200 = 800 lines with whole
  // factors, but 240 x 3 = 720 without.
  if (options.wholeFactorsOnly)
    height = pictureHeight * WholeFactorDown(scale, across, down, options.squarePixels);
  else
    height =
        ShapedHeight(pictureHeight, across, down, options.squarePixels || across <= 0 || down <= 0) * scale;
}

int FittingScale(int pictureWidth, int pictureHeight, int across, int down,
                 const WINDOWLAYOUTOPTIONS& options, int areaWidth, int areaHeight) {
  int best = 1;
  for (int scale = 2; scale <= 16; ++scale) {
    int w = 0, h = 0;
    InitialWindowSize(pictureWidth, pictureHeight, across, down, scale, options, w, h);
    // Sizes do not shrink as the scale grows, so the first misfit ends the search. Scale 1 is
    // never tested and is the answer when nothing larger fits.
    if (w > areaWidth || h > areaHeight)
      break;
    best = scale;
  }
  return best;
}
