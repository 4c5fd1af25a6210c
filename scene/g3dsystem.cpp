// G3DSYSTEM: ownership of the scene, the frame (view matrix, shape
// registration, painter's sort, drawing), the camera's next position and the
// world's collision test.
#include "scene/g3dsystem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "graphics/colortable.h"
#include "platform/globals.h"
#include "raster/g3ddraw.h"
#include "scene/framepool.h"
#include "scene/frametimes.h"
#include "scene/g3dcamera.h"
#include "scene/g3dmateriallib.h"
#include "scene/g3dmath.h"
#include "scene/g3dshape.h"
#include "scene/g3dworld.h"
#include "scene/heapsort.h"
#include "scene/shaperows.h"

G3DSYSTEM::G3DSYSTEM() {
  InitMatrix(viewMatrix);
  // The setters below, ShowView and the test drawing calls use draw without a null check, so it is
  // made here and lives as long as the system.
  draw = new G3DDRAW;
}

G3DSYSTEM::~G3DSYSTEM() {
  // Going back to one thread frees the pool and the bands' draw contexts, which hold copies of the
  // table pointers deleted below.
  SetThreads(1);
  delete draw;
  draw = nullptr;
  FreeShapeTable();
  delete world;
  world = nullptr;
  delete blendTable;
  blendTable = nullptr;
  delete hazeTable;
  hazeTable = nullptr;
  delete materialLib;
  materialLib = nullptr;
}

// Destination, view distance, centre, viewport and near plane are kept only in the draw context.
// ShowView reads the projection values back from it each frame and DrawBands copies them to the
// bands' contexts, so a change here reaches both.
void G3DSYSTEM::SetDestination(IMAGE* image) {
  draw->SetDestination(image);
}

void G3DSYSTEM::SetViewDistance(float distance) {
  draw->SetViewDistance(distance);
}

void G3DSYSTEM::SetScreenCenter(int x, int y) {
  draw->SetScreenCenter(x, y);
}

void G3DSYSTEM::SetViewPort(int left, int top, int right, int bottom) {
  draw->SetViewPort(left, top, right, bottom);
}

void G3DSYSTEM::SetNearClipZ(float z) {
  draw->SetNearClipZ(z);
}

// The shape table is not resized here: it keeps the size made for the earlier world until Init is
// called again.
void G3DSYSTEM::SetWorld(G3DWORLD* newWorld, int destroyOld) {
  // Setting the world already in place must not delete it, or the system would keep a dangling
  // pointer.
  if (world != nullptr && destroyOld != 0 && world != newWorld)
    delete world;
  world = newWorld;
}

int G3DSYSTEM::Init() {
  if (world == nullptr)
    return 0;
  int result = world->Init();
  // Only a successful world Init replaces the table. A world of 1000 triangles gets 2000 table
  // entries and sort buffers for 1000 shapes.
  if (result != 0) {
    const int shapes = CountNumShapes();
    AllocateShapeTable(2 * shapes, shapes);
  }
  return result;
}

void G3DSYSTEM::AllocateShapeTable(int count) {
  AllocateShapeTable(count, count);
}

void G3DSYSTEM::FreeShapeTable() {
  // The table comes from calloc, so it goes back through free, while the sort buffers come from
  // new[].
  std::free(shapeTable);
  shapeTable = nullptr;
  FreeSortBuffers();
}

void G3DSYSTEM::FreeSortBuffers() {
  delete[] sortKeys;
  delete[] sortWork;
  delete[] sortFar;
  delete[] shapeRows;
  sortKeys = sortWork = nullptr;
  sortFar = shapeRows = nullptr;
}

void G3DSYSTEM::AllocateShapeTable(int count, int sortCount) {
  FreeShapeTable();
  // Cleared before any early return, so a negative count or a failed allocation leaves no table
  // and counts of 0, and ShowView then draws nothing.
  sortCapacity = 0;
  numShapes = 0;
  shapeCapacity = 0;
  if (count < 0) {
    errorHandler.SetError(ERROR_INVALID);
    return;
  }
  // calloc: all null, and the host pays only for the entries a frame fills
  // (the table has room for twice the triangles, about half of them face the
  // camera).
  shapeTable = static_cast<G3DSHAPE**>(
      std::calloc(std::max<size_t>(1, static_cast<size_t>(count)), sizeof(G3DSHAPE*)));
  // A count of 0 still asks for one entry, so null here means that memory ran out.
  if (shapeTable == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return;
  }
  shapeCapacity = count;
  // Without the sort buffers the sort falls back to a heap sort in place.
  sortCount = std::clamp(sortCount, 0, count);
  sortKeys = new (std::nothrow) uint64_t[static_cast<size_t>(sortCount)];
  sortWork = new (std::nothrow) uint64_t[static_cast<size_t>(sortCount)];
  sortFar = new (std::nothrow) uint32_t[static_cast<size_t>(sortCount)];
  shapeRows = new (std::nothrow) uint32_t[static_cast<size_t>(sortCount)];
  // The four buffers are kept together or not at all.
  if (sortKeys != nullptr && sortWork != nullptr && sortFar != nullptr && shapeRows != nullptr) {
    sortCapacity = sortCount;
  } else {
    FreeSortBuffers();
  }
}

int G3DSYSTEM::CountNumShapes() {
  return world != nullptr ? world->CountNumShapes() : 0;
}

G3DOBJECT* G3DSYSTEM::FindObjectByName(const char* text) {
  return world != nullptr ? world->FindObjectByName(text) : nullptr;
}

G3DOBJECT* G3DSYSTEM::FindObjectByID(int value) {
  return world != nullptr ? world->FindObjectByID(value) : nullptr;
}

G3DMATERIAL* G3DSYSTEM::FindMaterialByName(const char* text) {
  return materialLib != nullptr ? materialLib->FindMaterialByName(text) : nullptr;
}

G3DMATERIAL* G3DSYSTEM::FindMaterialByID(int value) {
  return materialLib != nullptr ? materialLib->FindMaterialByID(value) : nullptr;
}

G3DMATERIAL* G3DSYSTEM::FindMaterialByIndex(int index) {
  // The index is checked here against the library's count, so a caller can step upwards from 0
  // until null comes back.
  if (materialLib == nullptr || index < 0 || index >= materialLib->GetNumMaterials())
    return nullptr;
  return materialLib->GetMaterial(index);
}

void G3DSYSTEM::ShowView(G3DCAMERA* camera) {
  // Without a shape table (no Init, or no memory for it) nothing could be
  // registered, so nothing is drawn either.
  if (camera == nullptr || world == nullptr || shapeTable == nullptr)
    return;
  const FLPVECTOR eye = camera->GetWorldPosition();
  const FLPVECTOR angles = camera->GetAngle();
  // The view matrix undoes the camera's placement: the world is first shifted by minus the eye,
  // then turned by the negated angles. In the other order the turn would be about the world's
  // origin instead of the eye.
  InitMatrix(viewMatrix);
  Translate(viewMatrix, -eye.x, -eye.y, -eye.z);
  RotateYXZ(viewMatrix, -angles.x, -angles.y, -angles.z);

  // The view carries the frame's settings into the world's transform and brings back the shape
  // count, the outline count and the state of the sort keys.
  G3DVIEW view;
  view.eyePosition = eye;
  view.shapeCount = 0;
  view.shapeTable = shapeTable;
  view.shapeCapacity = shapeCapacity;
  view.viewDistance = draw->viewDistance;
  view.centerX = static_cast<float>(draw->centerX);
  view.centerY = static_cast<float>(draw->centerY);
  const RECTANGLE port = draw->GetViewPort();
  view.viewPort[0] = port.left;
  view.viewPort[1] = port.top;
  view.viewPort[2] = port.right;
  view.viewPort[3] = port.bottom;
  view.nearClipZ = draw->GetNearClipZ();
  view.shadeFlags = shadeFlags;
  view.faceFlags = faceFlags;
  view.depthCue = depthCue;
  view.depthScale = depthScale;
  view.hazeScale = hazeScale;
  if (hazeTable != nullptr) {
    view.haze = haze;
    view.hazeLevels = hazeTable->GetNumLevels();
  }

  // A frame that may be drawn in bands has the shapes' rows written during
  // registration, where their corners are at hand: a world of enough
  // triangles for it (about half of them face the camera).
  rowsRegistered = pool != nullptr && shapeRows != nullptr &&
                   (bandWork == 0 || shapeCapacity / 4 >= 4 * static_cast<int64_t>(bandWork));
  // With the default bandWork of 2048 the test above needs a table of 32768 entries, which Init
  // makes for 16384 triangles.
  if (rowsRegistered) {
    view.shapeRows = shapeRows;
    view.rowsCapacity = sortCapacity;
    SHAPEROWS::Box(port.left, port.top, port.right, port.bottom, view.rowBox);
  }
  if (sortKeys != nullptr && sortFar != nullptr) {
    view.sortKeys = sortKeys;
    view.sortFar = sortFar;
    // A key is written per table entry, so the room is bounded by both the buffers and the table.
    view.keyRoom = std::min(sortCapacity, shapeCapacity);
  }

  FRAMETIMES::StartFrame();
  world->TransformWorldToCamera(viewMatrix, &view);
  FRAMETIMES::Mark(0, "transform");
  // The count must be stored before the sort and the cut into bands, which read it from the
  // member.
  numShapes = view.shapeCount;
  // Keys count as made only if every registered shape got one; a single shape beyond keyRoom makes
  // the sort read the depths itself.
  keysMade = view.sortKeys != nullptr && view.keysMade && numShapes <= view.keyRoom;
  madeLow = view.keyLow;
  madeHigh = view.keyHigh;
  const bool bands = pool != nullptr && view.outlines == 0 && numShapes > 1 && numShapes <= sortCapacity &&
                     numShapes >= 4 * static_cast<int64_t>(bandWork);
  // Raised only around this sort, so that a PainterSort called on its own does no work for bands.
  bandRows = bands;
  PainterSort();
  bandRows = false;

  // The setters for these only store them in the system, so they are handed over each frame,
  // before DrawBands copies them on from draw.
  draw->shadeFlags = shadeFlags;
  draw->faceFlags = faceFlags;
  draw->blendTable = blendTable;
  draw->hazing = haze;
  draw->hazeTable = hazeTable;
  // Passing the shape count test is not enough: CutBands sets frameBands to 0 when the rows
  // covered add up to less than two bands' work.
  if (bands && frameBands > 1) {
    DrawBands();
    FRAMETIMES::Mark(9, "draw");
    return;
  }
  draw->DrawShapes(shapeTable, numShapes);
  FRAMETIMES::Mark(9, "draw");
}

// The arguments point to table entries, not to shapes. For shapes whose depthMin does not exceed
// depthMax, the first two tests agree with the depthMin tests after them. Depths 5 to 9 come
// before 4 to 20, since 5 is the farther near point, although the second shape reaches deeper.
int G3DSYSTEM::CompareShape(const void* a, const void* b) {
  const G3DSHAPE* first = *static_cast<G3DSHAPE* const*>(a);
  const G3DSHAPE* second = *static_cast<G3DSHAPE* const*>(b);
  if (first->depthMin > second->depthMax)
    return -1;
  if (first->depthMax < second->depthMin)
    return 1;
  if (first->depthMin > second->depthMin)
    return -1;
  if (first->depthMin < second->depthMin)
    return 1;
  if (first->depthMax > second->depthMax)
    return -1;
  if (first->depthMax < second->depthMax)
    return 1;
  // Equal depths give 0, so this comparison alone does not keep the order of registration.
  return 0;
}

FLPVECTOR G3DSYSTEM::ComputeNextPos(FLPVECTOR position, FLPVECTOR angles, FLPVECTOR direction) {
  FLPMATRIX m;
  InitMatrix(m);
  RotateXYZ(m, angles.x, angles.y, angles.z);
  // Only the rotation: a direction has no position to translate.
  FLPVECTOR result;
  // The direction is a row vector multiplied by the upper 3 x 3 part. With all angles 0, position
  // (1, 2, 3) and direction (0, 0, 5) give (1, 2, 8).
  result.x = position.x + (direction.x * m[0][0] + direction.y * m[1][0] + direction.z * m[2][0]);
  result.y = position.y + (direction.x * m[0][1] + direction.y * m[1][1] + direction.z * m[2][1]);
  result.z = position.z + (direction.x * m[0][2] + direction.y * m[1][2] + direction.z * m[2][2]);
  return result;
}

int G3DSYSTEM::CheckCollision(FLPVECTOR from, FLPVECTOR to, G3DHIT* hits, int limit, float reach,
                              float margin) {
  // Without a world there is nothing to hit, so the result is 0 and hits is left untouched.
  return world != nullptr ? world->CheckCollision(from, to, hits, limit, reach, margin) : 0;
}

// Both test calls bypass the shape table and the sort, and take their colour tables as arguments
// instead of from the system's members.
void G3DSYSTEM::TestDrawTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                                 IMAGE* texture, int32_t flatShade, int color, int shadeMode, int faceMode,
                                 COLORTABLE* blend, COLORTABLE* shade, COLORTABLE* hazeTableArg) {
  draw->TestDrawTriangle(v0, v1, v2, texture, flatShade, color, shadeMode, faceMode, blend, shade,
                         hazeTableArg);
}

void G3DSYSTEM::TestDrawTriangle2(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2,
                                  IMAGE* texture, int32_t flatShade, int color, int shadeMode, int faceMode,
                                  COLORTABLE* blend, COLORTABLE* shade, COLORTABLE* hazeTableArg) {
  draw->TestDrawTriangle2(v0, v1, v2, texture, flatShade, color, shadeMode, faceMode, blend, shade,
                          hazeTableArg);
}
