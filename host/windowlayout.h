// Where the emulated screen lands in the window: the picture is shown at its
// monitor's shape (4:3, so the 200- and 400-line modes get pixels 1.2 times
// taller than wide, unless square pixels are asked for), as large as fits,
// centred with black borders. It is first replicated by whole factors
// (nearest neighbour, crisp); only what whole factors cannot reach (the 1.2
// aspect, the rest of the window) is left to a light linear pass, and with
// whole factors only, not even that.
#pragma once

struct WINDOWLAYOUTOPTIONS {
  bool squarePixels = false;
  bool wholeFactorsOnly = false;
  int maxTextureWidth = 0; // 0: no limit on the replicated picture
  int maxTextureHeight = 0;
};

struct WINDOWLAYOUT {
  int xFactor = 1; // whole-factor replication of the picture
  int yFactor = 1;
  int x = 0; // where the replicated picture is drawn, in output pixels;
  int y = 0; // negative when a window too small crops it
  int width = 0;
  int height = 0;
  bool linearPass = false; // drawn at another size than replicated
};

// The layout of a picture of pictureWidth x pictureHeight pixels, each
// aspectAcross : aspectDown (MONITORPICTURE::PixelAspect), in an output of
// outputWidth x outputHeight real pixels.
WINDOWLAYOUT LayOutPicture(int pictureWidth, int pictureHeight, int aspectAcross, int aspectDown,
                           int outputWidth, int outputHeight, const WINDOWLAYOUTOPTIONS& options);

// The vertical whole factor that goes with the horizontal one for a pixel
// shape: the nearest whole multiple of the pixel's height (5 : 6 pixels give
// 1, 2, 4, 5, 6 for 1 to 5), at least 1.
int WholeFactorDown(int xFactor, int aspectAcross, int aspectDown, bool squarePixels);

// The window a picture opens in at a scale: scale times the picture's width
// by scale times its height at the monitor's shape (320x200 at 2 is 640x480),
// or with whole factors only exactly the replicated picture (at 5: 1600x1200).
void InitialWindowSize(int pictureWidth, int pictureHeight, int aspectAcross, int aspectDown, int scale,
                       const WINDOWLAYOUTOPTIONS& options, int& width, int& height);

// The largest scale (1 to 16) whose window fits into an area; at least 1.
int FittingScale(int pictureWidth, int pictureHeight, int aspectAcross, int aspectDown,
                 const WINDOWLAYOUTOPTIONS& options, int areaWidth, int areaHeight);
