// GRAFIX life cycle, the polygon work area, and the clipped copies, scaled
// copies and palette conversion between images.
#include "graphics/grafix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/colortable.h"
#include "graphics/image.h"
#include "platform/globals.h"

GRAFIX::GRAFIX() {
  Init();
  xScaleNum = yScaleNum = xScaleDen = yScaleDen = 1;
}

GRAFIX::~GRAFIX() {
  DeInit();
}

int GRAFIX::Init() {
  DeInit();
  for (int i = 0; i < 2; ++i) {
    workPolygons[i] = new (std::nothrow) POLYGON;
    if (workPolygons[i] == nullptr || !ReserveWorkPoints(i, GRAFIX_WORK_POINTS)) {
      errorHandler.SetError(ERROR_MEMORY);
      DeInit();
      return 0;
    }
  }
  if (!ReserveEdgeLines(GRAFIX_EDGE_LINES)) {
    errorHandler.SetError(ERROR_MEMORY);
    DeInit();
    return 0;
  }
  return 1;
}

void GRAFIX::DeInit() {
  DeleteDriver();
  for (int i = 0; i < 2; ++i) {
    delete workPolygons[i];
    workPolygons[i] = nullptr;
    workRoom[i] = 0;
    delete[] edgeBuffers[i];
    edgeBuffers[i] = nullptr;
  }
  edgeRoom = 0;
}

bool GRAFIX::ReserveWorkPoints(int i, int n) {
  if (workPolygons[i] == nullptr)
    return false;
  if (workRoom[i] >= n)
    return true;
  workRoom[i] = 0;
  if (!workPolygons[i]->CreatePoints(n))
    return false;
  workRoom[i] = n;
  return true;
}

bool GRAFIX::ReserveEdgeLines(int n) {
  if (edgeRoom >= n && edgeBuffers[0] != nullptr && edgeBuffers[1] != nullptr)
    return true;
  POLYPOINT* first = new (std::nothrow) POLYPOINT[n];
  POLYPOINT* second = new (std::nothrow) POLYPOINT[n];
  if (first == nullptr || second == nullptr) {
    delete[] first;
    delete[] second;
    return false;
  }
  delete[] edgeBuffers[0];
  delete[] edgeBuffers[1];
  edgeBuffers[0] = first;
  edgeBuffers[1] = second;
  edgeRoom = n;
  return true;
}

bool GRAFIX::ScaleIsZero() const {
  return xScaleNum == 0 || xScaleDen == 0 || yScaleNum == 0 || yScaleDen == 0;
}

int GRAFIX::ClipRect(const RECTANGLE& rect, int& x, int& y, int& w, int& h) {
  if (w <= 0 || h <= 0)
    return 0;
  if ((x >= rect.left && x > rect.right) || (y >= rect.top && y > rect.bottom))
    return 0;
  int64_t right = static_cast<int64_t>(x) + w - 1;
  if (right < rect.left)
    return 0;
  right = std::min<int64_t>(right, rect.right);
  int64_t bottom = static_cast<int64_t>(y) + h - 1;
  if (bottom < rect.top)
    return 0;
  bottom = std::min<int64_t>(bottom, rect.bottom);
  const int left = std::max(x, rect.left);
  const int top = std::max(y, rect.top);
  // An inverted (empty) rectangle leaves nothing even where the tests above pass.
  if (right < left || bottom < top)
    return 0;
  x = left;
  y = top;
  w = static_cast<int>(right - left + 1);
  h = static_cast<int>(bottom - top + 1);
  return 1;
}

int GRAFIX::ClipDest(const RECTANGLE& rect, int& sx, int& sy, int& w, int& h, int& dx, int& dy) {
  const int oldX = dx;
  const int oldY = dy;
  if (!ClipRect(rect, dx, dy, w, h))
    return 0;
  // The source moves by the destination's own shift, unscaled even for a
  // scaled copy: stored pictures were laid out with this rule.
  // The shift is at most the block size, but a scaled block may be nearly
  // as wide as an int: the sum saturates rather than wraps.
  sx = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(sx) + dx - oldX, INT32_MAX));
  sy = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(sy) + dy - oldY, INT32_MAX));
  return 1;
}

void GRAFIX::CopyImage(IMAGE* src, int sx, int sy, int w, int h, IMAGE* dst, int dx, int dy) {
  if (src == nullptr || dst == nullptr || w == 0 || h == 0)
    return;
  if (!src->IsCreated() || !dst->IsCreated())
    return;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel())
    return;
  const RECTANGLE whole{0, 0, src->GetWidth() - 1, src->GetHeight() - 1};
  if (!ClipRect(whole, sx, sy, w, h))
    return;
  if (!ClipDest(dst->GetViewPort(), sx, sy, w, h, dx, dy))
    return;
  const size_t rowBytes = static_cast<size_t>(w) * src->GetBytesPerPixel();
  if (src != dst) {
    const uint8_t* from = src->SetOffset(sx, sy);
    uint8_t* to = dst->SetOffset(dx, dy);
    // Whole top-down rows back to back in both images (a picture that fills
    // the screen): one block, the row positions left where the rows leave them.
    const int step = static_cast<int>(rowBytes);
    if (h > 1 && src->GetRowInc() == step && dst->GetRowInc() == step &&
        src->GetDirection() == IMAGE_TOP_DOWN && dst->GetDirection() == IMAGE_TOP_DOWN) {
      std::memcpy(to, from, rowBytes * static_cast<size_t>(h));
      src->SetOffset(sx, sy + h - 1);
      dst->SetOffset(dx, dy + h - 1);
      return;
    }
    for (int i = 0; i < h; ++i) {
      std::memcpy(to, from, rowBytes);
      if (i + 1 < h) {
        from = src->GetNextRow(1);
        to = dst->GetNextRow(1);
      }
    }
    return;
  }
  // Within one image the rows are walked so that none is overwritten
  // before it has been copied.
  const bool upward = dy > sy;
  for (int n = 0; n < h; ++n) {
    const int i = upward ? h - 1 - n : n;
    const uint8_t* from = src->SetOffset(sx, sy + i);
    uint8_t* to = dst->SetOffset(dx, dy + i);
    std::memmove(to, from, rowBytes);
  }
}

void GRAFIX::ScaleImage(IMAGE* src, int sx, int sy, int w, int h, IMAGE* dst, int dx, int dy) {
  if (src == nullptr || dst == nullptr || w == 0 || h == 0 || ScaleIsZero())
    return;
  if (!src->IsCreated() || !dst->IsCreated())
    return;
  const int pixelBytes = src->GetBytesPerPixel();
  if (pixelBytes != dst->GetBytesPerPixel())
    return;
  const RECTANGLE whole{0, 0, src->GetWidth() - 1, src->GetHeight() - 1};
  if (!ClipRect(whole, sx, sy, w, h))
    return;
  const int64_t wideW = static_cast<int64_t>(xScaleNum) * w / xScaleDen;
  const int64_t wideH = static_cast<int64_t>(yScaleNum) * h / yScaleDen;
  int dw = static_cast<int>(std::min<int64_t>(wideW, INT32_MAX));
  int dh = static_cast<int>(std::min<int64_t>(wideH, INT32_MAX));
  if (!ClipDest(dst->GetViewPort(), sx, sy, dw, dh, dx, dy))
    return;
  // The unscaled origin shift of a clipped enlargement can reach past the
  // source's last column or row; such reads repeat that column or row.
  const int lastColumn = src->GetWidth() - 1;
  const int lastRow = src->GetHeight() - 1;
  sx = std::min(sx, lastColumn);
  const int64_t maxColumn = lastColumn - sx;
  const int64_t step = (static_cast<int64_t>(xScaleDen) << 16) / xScaleNum;
  for (int i = 0; i < dh; ++i) {
    const int64_t row = std::min<int64_t>(sy + static_cast<int64_t>(i) * yScaleDen / yScaleNum, lastRow);
    const uint8_t* from = src->SetOffset(sx, static_cast<int>(row));
    uint8_t* to = dst->SetOffset(dx, dy + i);
    int64_t position = 0;
    if (pixelBytes == 1) {
      for (int k = 0; k < dw; ++k, position += step)
        to[k] = from[std::min(position >> 16, maxColumn)];
    } else {
      for (int k = 0; k < dw; ++k, position += step)
        std::memcpy(to + static_cast<size_t>(k) * pixelBytes,
                    from + std::min(position >> 16, maxColumn) * pixelBytes, pixelBytes);
    }
  }
}

void GRAFIX::AdjustImageSize(IMAGE* image, int newWidth, int newHeight) {
  if (image == nullptr)
    return;
  const int oldWidth = image->GetWidth();
  const int oldHeight = image->GetHeight();
  if (oldWidth == newWidth && oldHeight == newHeight)
    return;
  SetScaleFactor(1, 1, 1, 1);
  IMAGE temporary(image->GetDirection());
  if (!temporary.Create(image->GetFormat(), oldWidth, oldHeight))
    return;
  CopyImage(image, 0, 0, oldWidth, oldHeight, &temporary, 0, 0);
  if (image->Create(image->GetFormat(), newWidth, newHeight)) {
    SetScaleFactor(newWidth, oldWidth, newHeight, oldHeight);
    ScaleImage(&temporary, 0, 0, oldWidth, oldHeight, image, 0, 0);
    SetScaleFactor(1, 1, 1, 1);
  }
}

int GRAFIX::ConvertImage(IMAGE* image, COLORTABLE* table) {
  if (image == nullptr || table == nullptr || !image->IsCreated())
    return 0;
  const uint8_t* entries = table->GetTable();
  // A level holds at least 256 entries, one for every pixel value.
  if (entries == nullptr || table->GetNumLevels() <= 0 || table->GetLevelSize() < 256)
    return 0;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  uint8_t* row = image->SetOffset(0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row[x] = entries[row[x]];
    if (y + 1 < height)
      row = image->GetNextRow(1);
  }
  return height;
}
