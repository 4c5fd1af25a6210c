// G3DSYSTEM: the facade through which the application uses the 3D engine.
// It owns the world, the material library, the blend and haze tables, the
// rasterizer's draw context and the shape table, draws the world once per
// frame, and is the one place where model files are recognised, loaded and
// saved.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/myobject.h"
#include "scene/flpmatrix.h"
#include "scene/flpvector.h"

class COLORTABLE;
class FRAMEPOOL;
class G3DCAMERA;
class G3DDRAW;
class G3DMATERIAL;
class G3DMATERIALLIB;
class G3DOBJECT;
class G3DSHAPE;
class G3DWORLD;
class IMAGE;
class LINKEDLIST;
struct FXPVERTEX;
struct G3DHIT;

// Model file types, as Get3DFileType reports them and Save3DFile takes them.
constexpr int G3D_FILE_UNKNOWN = -1; // the first bytes cannot be read
constexpr int G3D_FILE_ASC = 1;
constexpr int G3D_FILE_3DS = 2;
constexpr int G3D_FILE_GEO = 3;
constexpr int G3D_FILE_GEM = 4;

class G3DSYSTEM : public MYOBJECT {
public:
  // Creates the draw context.
  G3DSYSTEM();
  G3DSYSTEM(const G3DSYSTEM&) = delete;
  G3DSYSTEM& operator=(const G3DSYSTEM&) = delete;
  // Destroys the draw context, the shape table, the world, the blend and
  // haze tables and the material library, in this order.
  ~G3DSYSTEM() override;

  void SetDestination(IMAGE* image);
  void SetViewDistance(float distance);
  void SetScreenCenter(int x, int y);
  void SetViewPort(int left, int top, int right, int bottom);
  void SetNearClipZ(float z);
  // Threads that draw each frame (1, the default: the caller alone). The
  // screen is cut into bands of rows, each drawn by its own draw context with
  // every sorted shape clipped to it, so the picture is the same byte for byte
  // at every count; the pool and the contexts are made here, not per frame.
  // Frames with wireframe faces are drawn by the caller alone.
  void SetThreads(int count);
  int GetThreads() const { return threads; }
  // The bands the last frame was drawn in; 0: by the caller alone.
  int GetFrameBands() const { return frameBands; }
  void SetShadeFlags(int value) { shadeFlags = value; }
  void SetFaceFlags(int value) { faceFlags = value; }
  void SetDepthCueing(int flag, float distance) {
    depthCue = flag;
    depthScale = distance;
  }
  // Ownership of the tables passes to the system.
  void SetBlendTable(COLORTABLE* table) { blendTable = table; }
  void SetHazing(int flag, float distance, COLORTABLE* table) {
    haze = flag;
    hazeScale = distance;
    hazeTable = table;
  }
  // Ownership passes; a previous library is not destroyed.
  void SetMaterialLib(G3DMATERIALLIB* library) { materialLib = library; }
  G3DMATERIALLIB* GetMaterialLib() const { return materialLib; }
  // Ownership passes; with destroyOld the previous world is destroyed.
  void SetWorld(G3DWORLD* newWorld, int destroyOld);
  // Prepares the world and sizes the shape table for twice its triangles;
  // 0 without a world.
  int Init();
  void AllocateShapeTable(int count);
  // The same with sort buffers for sortCount shapes: a frame registers each
  // triangle once at most, fewer than the table holds.
  void AllocateShapeTable(int count, int sortCount);
  // Frees the shape table and its sort buffers.
  void FreeShapeTable();
  void FreeSortBuffers(); // the sort's buffers only (the table stays)
  int CountNumShapes();
  G3DOBJECT* FindObjectByName(const char* text);
  G3DOBJECT* FindObjectByID(int value);
  G3DMATERIAL* FindMaterialByName(const char* text);
  G3DMATERIAL* FindMaterialByID(int value);
  G3DMATERIAL* FindMaterialByIndex(int index);
  // Draws the world as the camera sees it into the destination. Does
  // nothing without a camera, a world or a shape table (before Init).
  void ShowView(G3DCAMERA* camera);
  // Farthest first: by the nearest point, then by the farthest, shapes with
  // the same depths in the order they were registered; sorted in place,
  // allocating nothing.
  void PainterSort();
  // The painter's order of two shape-table entries (in qsort's form):
  // negative when a is drawn before b.
  static int CompareShape(const void* a, const void* b);
  // position + direction turned by the angles (the rotation only); w unset.
  FLPVECTOR ComputeNextPos(FLPVECTOR position, FLPVECTOR angles, FLPVECTOR direction);
  int CheckCollision(FLPVECTOR from, FLPVECTOR to, G3DHIT* hits, int limit, float reach, float margin);
  // The benchmark's two drawing paths, forwarded to the draw context: the
  // direct path and the edge-table path.
  void TestDrawTriangle(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                        int32_t flatShade, int color, int shadeMode, int faceMode, COLORTABLE* blend,
                        COLORTABLE* shade, COLORTABLE* hazeTableArg);
  void TestDrawTriangle2(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2, IMAGE* texture,
                         int32_t flatShade, int color, int shadeMode, int faceMode, COLORTABLE* blend,
                         COLORTABLE* shade, COLORTABLE* hazeTableArg);

  // Model files. They use no state of the system, so they may be called
  // without one.
  // The type of an open file from its first bytes: 2 for the 16-bit value
  // 4D4Dh, 1 for "Ambient", 3 for "3DG1", otherwise 4; -1 when the bytes
  // cannot be read.
  static int Get3DFileType(FILE* file);
  // Appends the file's meshes to list; 1 when loaded, 0 when not.
  static int Load3DFile(const char* fileName, LINKEDLIST* list, int clockwise, double scale);
  // Writes list in the format (1 to 4); the result of the writer's Save,
  // 0 when the file cannot be written or the format is unknown. The file is
  // written under a temporary name beside the target and takes the target's
  // name only when complete, so a failed save leaves an existing file as it
  // was.
  static int Save3DFile(const char* fileName, LINKEDLIST* list, int flag, double scale, int format);

  G3DDRAW* draw = nullptr;
  G3DWORLD* world = nullptr;
  G3DMATERIALLIB* materialLib = nullptr;
  FLPMATRIX viewMatrix;
  int numShapes = 0;
  G3DSHAPE** shapeTable = nullptr;
  int shapeCapacity = 0; // entries of shapeTable
  // The painter's sort's keys (depth key above, table index below) and its
  // second buffer, sortCapacity entries each, made with the shape table.
  uint64_t* sortKeys = nullptr;
  uint64_t* sortWork = nullptr;
  int sortCapacity = 0;
  // The farthest depth's key of each registered shape, and the rows it may
  // touch (when the frame is drawn in bands), by table index.
  uint32_t* sortFar = nullptr;
  uint32_t* shapeRows = nullptr;
  // Set by a frame whose registration made every shape's keys (sortKeys,
  // sortFar) as it went, the least and greatest depth key with them: the
  // next sort takes them instead of reading the shapes again.
  bool keysMade = false;
  uint32_t madeLow = ~0u, madeHigh = 0;

private:
  // The rows a shape may touch, packed as SHAPEROWS packs them; box: the
  // box SHAPEROWS::Box makes for the viewport.
  static uint32_t ShapeRowsOf(const G3DSHAPE* shape, float nearClipZ, const float* box);
  // Asks the processor for what drawing a shape soon will read, in two
  // steps: the shape's record first; once that has arrived, its corners.
  static void PrefetchShape(const G3DSHAPE* shape);
  static void PrefetchCorners(const G3DSHAPE* shape);
  // The pool, the bands' draw contexts and the counts for `count` threads;
  // FreeBands: back to the caller alone.
  void MakeBands(int count);
  void FreeBands();
  // The bands drawn, each with its own draw context.
  void DrawBands();
  static void DrawBand(void* system, int band);
  // The first row of `band` (bands + 1 entries), from the shapes' rows (in
  // table order: only how many cover each row matters), and every row's band.
  void CutBands(int top, int bottom);
  // The bands cut for this frame's shapes (their rows in table order);
  // true when their lists can be made, for the sort's `ranges`.
  bool StartBands(int ranges);
  // The shapes from begin to end (in drawing order, their rows in
  // sortedRows) given the bands they meet instead of their rows (the first
  // band above, the last below; the first past the last for none), and how
  // many each band lists counted, for range `range` of the sort's passes.
  void CountBands(int range, uint32_t* sortedRows, int begin, int end);
  // The sorted table's shapes listed by the bands they meet, in drawing
  // order, into sortedAt, after CountBands for every range; no lists when
  // they would not fit in its `room` entries.
  void ListBands(const uint32_t* sortedBands, uint32_t* sortedAt, int64_t room, int ranges);
  // How many ranges the sort's passes cut `count` shapes into: 1 on one thread.
  int SortRanges(int count) const;

  int threads = 1;
  FRAMEPOOL* pool = nullptr;
  G3DDRAW** bandDraws = nullptr; // one draw context a band
  int bandCount = 0;
  int frameBands = 0;              // the bands of this frame (2 .. bandCount), 0: drawn by the caller
  int* bandTop = nullptr;          // bandCount + 1 entries
  int* rowWeight = nullptr;        // BAND_MAX_ROWS + 2 entries
  uint16_t* rowBand = nullptr;     // BAND_MAX_ROWS entries: the band of each row of the viewport
  bool bandRows = false;           // the sort also puts the shapes' rows in order and lists the bands
  bool rowsRegistered = false;     // registration wrote the shapes' rows already
  int sortRanges = 0;              // ranges the sort's per-range counts below have room for
  uint32_t* digitCounts = nullptr; // sortRanges x the buckets of the sort's first pass
  int* bandCounts = nullptr;       // sortRanges x bandCount: shapes of a range in each band
  // After a sort for bands: the shapes' rows in drawing order (their bands,
  // as CountBands gives them, when sortedBands), and, when bandsListed, band
  // b's shapes (as sorted positions) from bandFirst[b] to bandFirst[b + 1]
  // in bandShapes.
  const uint32_t* sortedRows = nullptr;
  bool sortedBands = false;
  const uint32_t* bandShapes = nullptr;
  int* bandFirst = nullptr; // bandCount + 1 entries
  // The bands of the frame before and how long each took to draw, by which
  // the next cut weighs the rows (the picture does not depend on the cut).
  double* bandTime = nullptr; // bandCount entries, in ms
  int* lastBandTop = nullptr; // bandCount + 1 entries
  int lastBands = 0, lastTop = 0, lastHeight = 0;
  float* rowScale = nullptr; // BAND_MAX_ROWS entries: each row's weight's scale
  // Each row's scale moved by the time its band of the frame before took
  // for its weight then, relative to all the bands', and the row weights
  // scaled.
  void WeighRowsByTime(int top, int height);
  bool bandsListed = false;
  int listTop = 0, listBottom = -1; // the viewport's rows the lists were made for

public:
  // The least work a band of a frame is given, in shapes (a shape's rows
  // count as one shape every BAND_ROWS_PER_SHAPE): a frame of fewer than
  // 4 x bandWork shapes, or with less than two bands' worth of work, is
  // drawn by the caller alone, which is faster. 0: every frame of several
  // shapes in all the bands (for tests).
  static constexpr int BAND_WORK = 2048;
  static constexpr int BAND_ROWS_PER_SHAPE = 8;
  int bandWork = BAND_WORK;
  static constexpr int BAND_ROW_BIAS = 2; // as SHAPEROWS::BIAS
  static constexpr int BAND_MAX_ROWS = 16384;
  int shadeFlags = 2;
  int faceFlags = 2;
  int depthCue = 0;
  float depthScale = 1.0f;
  COLORTABLE* blendTable = nullptr;
  int haze = 0;
  COLORTABLE* hazeTable = nullptr;
  float hazeScale = 1.0f;
};
