// GRAFIX life cycle, the polygon work area, and the clipped copies, scaled
// copies and palette conversion between images.
#include "graphics/grafix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/image.h"
#include "platform/globals.h"

GRAFIX::GRAFIX() {
  Init();
  xScaleNum = yScaleNum = xScaleDen = yScaleDen = 1;
}

GRAFIX::~GRAFIX() { DeInit(); }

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
  if (workPolygons[i] == nullptr) return false;
  if (workRoom[i] >= n) return true;
  workRoom[i] = 0;
  if (!workPolygons[i]->CreatePoints(n)) return false;
  workRoom[i] = n;
  return true;
}

bool GRAFIX::ReserveEdgeLines(int n) {
  if (edgeRoom >= n && edgeBuffers[0] != nullptr && edgeBuffers[1] != nullptr) return true;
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
