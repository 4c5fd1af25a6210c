// GRAFIX: the 2D graphics system, the one way to the screen. It owns the
// display driver and draws, copies, scales and converts images.
#pragma once

#include <cstdio>

#include "graphics/edgetable.h"
#include "graphics/polygon.h"
#include "graphics/rectangle.h"
#include "platform/dciclass.h"

class IMAGE;
class RGBPALETTE;
class COLORTABLE;
class DISPLAYDRIVER;
class FLICFILE;

// Image file types, as GetImageFileType answers and SaveImage takes them.
constexpr int IMAGEFILE_UNKNOWN = 0;
constexpr int IMAGEFILE_PCX = 1;
constexpr int IMAGEFILE_GIF = 2;
constexpr int IMAGEFILE_BMP = 3;

// Palette file formats for SavePalette.
constexpr int PALETTEFILE_RIFF = 1;
constexpr int PALETTEFILE_JASC = 2;

// The polygon work area the system starts with; it grows when a polygon
// needs more.
constexpr int GRAFIX_WORK_POINTS = 50;
constexpr int GRAFIX_EDGE_LINES = 768;

// Called by PlayFLIC after every frame shown; non-zero stops the playing.
using FLICCALLBACK = int (*)(FLICFILE* flic);

class GRAFIX : public DCIClass {
public:
  GRAFIX();
  GRAFIX(const GRAFIX&) = delete;
  GRAFIX& operator=(const GRAFIX&) = delete;
  ~GRAFIX() override;

  // Creates the polygon work area; the driver is null until SetDisplay.
  int Init() override;
  void DeInit() override;

  // ---- Screen (through the display driver; nothing without one) ----
  // mode points at a screen mode index; 1 when the mode is set.
  int SetDisplay(int* mode);
  void ResetDisplay();
  void ClearDisplay(int display, int colour);
  // Negative values become 1. A zero is kept, and every scaled transfer then
  // refuses to run rather than divide by it.
  void SetScaleFactor(int xNum, int xDen, int yNum, int yDen);
  int GetWidth(int display);
  int GetHeight(int display);
  void SetPalette(int display, RGBPALETTE* palette);
  void GetPalette(int display, RGBPALETTE* palette);
  // Waits for count + 1 starts of the vertical retrace.
  void WaitForRetrace(int count);
  void WaitForRetrace();
  void WaitForRetraceEnd();
  void DisplayImage(int display, IMAGE* image, int sx, int sy, int w, int h, int dx, int dy);
  void DrawPixel(int display, int x, int y);
  void DrawLine(int display, int x1, int y1, int x2, int y2);
  void DrawRect(int display, int x1, int y1, int x2, int y2);
  void FillRect(int display, int x1, int y1, int x2, int y2);
  void DrawEllipse(int display, int cx, int cy, int rx, int ry);
  void FillEllipse(int display, int cx, int cy, int rx, int ry);
  void DrawText(int display, int x, int y, const char* text);
  // Every hardware palette entry becomes one colour.
  void ClearPalette(int display, int red, int green, int blue);
  // direction 1 fades in from black, anything else out to black.
  void FadePalette(int display, RGBPALETTE* palette, int direction, int steps);
  // Plays the rectangle (x1, y1)-(x2, y2) of an animation at (dx, dy).
  void PlayFLIC(FLICFILE* flic, int x1, int y1, int x2, int y2, int dx, int dy, int first, int last,
                int flags, FLICCALLBACK callback);

  // ---- Files ----
  // The type of an open image file by its first bytes (IMAGEFILE_...).
  int GetImageFileType(FILE* file);
  int LoadImage(const char* fileName, IMAGE* image, RGBPALETTE* palette);
  int SaveImage(const char* fileName, IMAGE* image, int type, int x, int y, int w, int h,
                RGBPALETTE* palette);
  int SavePalette(const char* fileName, RGBPALETTE* palette, int format);
  int LoadPalette(const char* fileName, RGBPALETTE* palette);

  // ---- Transfers between images ----
  // Clip the block (x, y, w, h) to rect; 0 when nothing of it remains.
  int ClipRect(const RECTANGLE& rect, int& x, int& y, int& w, int& h);
  // Clips the destination block and moves the source origin with it.
  int ClipDest(const RECTANGLE& rect, int& sx, int& sy, int& w, int& h, int& dx, int& dy);
  void CopyImage(IMAGE* src, int sx, int sy, int w, int h, IMAGE* dst, int dx, int dy);
  // Copies the block enlarged or reduced by the current scale.
  void ScaleImage(IMAGE* src, int sx, int sy, int w, int h, IMAGE* dst, int dx, int dy);
  // Resizes the image, scaling its contents; the scale is 1:1 afterwards.
  void AdjustImageSize(IMAGE* image, int newWidth, int newHeight);
  // Every pixel v becomes table entry v; the image height, or 0 without a table.
  int ConvertImage(IMAGE* image, COLORTABLE* table);

  // ---- Lines and pixels into images (penColor, clipped to the viewport) ----
  void DrawPixel(IMAGE* image, int x, int y);
  void DrawLine(IMAGE* image, int x1, int y1, int x2, int y2);
  // 1 with the endpoints moved into rect, or 0 when the line misses it.
  int ClipLine(const RECTANGLE& rect, int& x1, int& y1, int& x2, int& y2);
  // Outcode: 8 above, 4 below, 1 left, 2 right of rect.
  int GetCode(const RECTANGLE& rect, int x, int y);

  // ---- Shapes into images (outlines in penColor, fills in fillColor) ----
  void DrawRect(IMAGE* image, int x1, int y1, int x2, int y2);
  void FillRect(IMAGE* image, int x1, int y1, int x2, int y2);
  void DrawHorizLine(IMAGE* image, int x1, int x2, int y);
  void DrawEllipse(IMAGE* image, int cx, int cy, int rx, int ry);
  void FillEllipse(IMAGE* image, int cx, int cy, int rx, int ry);
  // The outline through every point, the last joined to the first.
  void DrawPolygon(IMAGE* image, POLYGON* polygon);
  void FillPolygon(IMAGE* image, POLYGON* polygon);
  // The part of in inside rect, into out; the number of points of out.
  int ClipPolygon(POLYGON* in, POLYGON* out, const RECTANGLE& rect);
  // Where the segment from q (outside) to p (inside) meets one side of rect:
  // 0 top, 1 left, 2 bottom, 3 right.
  void FindIntersect(const POLYPOINT& p, const POLYPOINT& q, POLYPOINT& out, const RECTANGLE& rect, int side);
  // Builds the edge table of a convex polygon in the work buffers; 1 or 0.
  int CreateEdgeTable(POLYGON* polygon, EDGETABLE* table);
  // Draws the block turned by angle degrees about the pivot (px, py), the
  // pivot landing at (dx, dy), scaled by the current scale.
  void RotateImage(IMAGE* src, int sx, int sy, int w, int h, int px, int py, float angle, IMAGE* dst, int dx,
                   int dy);

  // The active driver: null before the first SetDisplay.
  DISPLAYDRIVER* driver = nullptr;
  int xScaleNum = 1;
  int yScaleNum = 1;
  int xScaleDen = 1;
  int yScaleDen = 1;
  // Colours of lines, outlines and points, and of filled shapes (low byte).
  int penColor = 0;
  int fillColor = 0;

private:
  // Deletes the driver; defined with the screen operations.
  void DeleteDriver();
  // True when the scale has a zero and scaled transfers must not run.
  bool ScaleIsZero() const;
  // Makes work polygon i hold at least n points; false without memory.
  bool ReserveWorkPoints(int i, int n);
  // Makes both edge buffers hold at least n lines; false without memory.
  bool ReserveEdgeLines(int n);

  POLYGON* workPolygons[2] = {nullptr, nullptr};
  int workRoom[2] = {0, 0};
  POLYPOINT* edgeBuffers[2] = {nullptr, nullptr};
  int edgeRoom = 0;
};

extern GRAFIX grafix;
