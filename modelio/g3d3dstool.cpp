// G3D3DSTOOL: the 3DS chunk reader. Every loop walks the chunks between the
// current position and its end; a chunk that claims to reach beyond its
// parent or the file ends the load, so no length can make a loop read past
// the end or stand still.
#include "modelio/g3d3dstool.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/globals.h"
#include "platform/pc/littleendian.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

using le::Get16;
using le::Get32;

// Copies the bits instead of casting the pointer, so p needs no alignment. The bytes 00 00 80 3F
// give 1.0.
float GetFloat(const uint8_t* p) {
  uint32_t bits = Get32(p);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Does nothing when the file already stands at position, the usual case after a chunk was read to
// its end.
int SeekTo(FILE* file, int64_t position) {
  if (fileSystem.GetPos(file) == position)
    return 1;
  return fileSystem.Seek(file, position, 0) == 0 ? 1 : 0;
}

int Fail(int code) {
  errorHandler.SetError(code);
  return 0;
}

} // namespace

G3D3DSTOOL::~G3D3DSTOOL() {
  FreeMapping();
}

// Can be called at any time and repeatedly, as the pointers are nulled. The count is reset with
// them, so the three members stay in step.
void G3D3DSTOOL::FreeMapping() {
  delete[] mapU;
  delete[] mapV;
  mapU = nullptr;
  mapV = nullptr;
  numMapping = 0;
}

// Values up to 1 in size are used whole, so 1.0 stays 1.0 and does not wrap to 0. Beyond that the
// whole part is dropped: 2.25 becomes 0.25, and the result is 0.25 * 255 * 65536 = 4177920.
float G3D3DSTOOL::ConvertMapping(float value) {
  float magnitude = std::fabs(value);
  if (magnitude > 1.0f)
    magnitude = value - std::trunc(value);
  return static_cast<float>(magnitude * 255.0 * 65536.0);
}

// Expects the file to stand at the main chunk's header. The scale is kept in a member because
// Read3DSTriVertices, several levels down, needs it.
int G3D3DSTOOL::Load(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  CHUNKHEADER main;
  if (!Read3DSChunk(file, &main))
    return 0;
  if (main.id != CHUNK_MAIN)
    return Fail(ERROR_INVALID);
  // The main chunk's own length is not used: its chunks run to the end of
  // the file.
  int64_t size = fileSystem.GetSize(file);
  if (size < 0)
    return Fail(ERROR_FILE);
  return Read3DSMainChunks(file, list, size);
}

// Reads the 16-bit id and 32-bit length, low byte first. The length counts the header too, and it
// is not checked here; ReadChunkWithin does that.
int G3D3DSTOOL::Read3DSChunk(FILE* file, CHUNKHEADER* header) {
  uint8_t bytes[CHUNK_HEADER_SIZE];
  if (!fileSystem.Read(file, bytes, sizeof(bytes)))
    return 0;
  header->id = Get16(bytes);
  header->length = Get32(bytes + 2);
  return 1;
}

// Must be called with the file just behind the header, as the seek is relative: a length of 20
// with its 6-byte header moves on by 14. The length must already have passed ReadChunkWithin, or
// the subtraction could wrap.
void G3D3DSTOOL::SkipToNextChunk(FILE* file, const CHUNKHEADER* header) {
  fileSystem.Seek(file, static_cast<int64_t>(header->length - CHUNK_HEADER_SIZE), 1);
}

// Reads a header and accepts it only if the chunk lies inside its parent. With start 90 and end
// 100, a length of 10 passes and sets chunkEnd to 100, while 11 is refused. On success the file
// stands at the chunk's contents.
int G3D3DSTOOL::ReadChunkWithin(FILE* file, int64_t end, CHUNKHEADER* header, int64_t* chunkEnd) {
  int64_t start = fileSystem.GetPos(file);
  if (start < 0 || end - start < CHUNK_HEADER_SIZE || !Read3DSChunk(file, header))
    return Fail(ERROR_INVALID);
  // The lower bound makes the walking loops advance by at least a header. The upper one is
  // compared in 64 bits, so a length near 4 GB does not turn negative.
  if (header->length < static_cast<uint32_t>(CHUNK_HEADER_SIZE) ||
      static_cast<int64_t>(header->length) > end - start)
    return Fail(ERROR_INVALID);
  *chunkEnd = start + static_cast<int64_t>(header->length);
  return 1;
}

// Top of a descent in which each level passes its chunkEnd down as the next level's end: main,
// mesh data, named object, triangle mesh. The position is asked for anew on each round, since the
// handlers move the file.
int G3D3DSTOOL::Read3DSMainChunks(FILE* file, LINKEDLIST* list, int64_t end) {
  for (int64_t position = fileSystem.GetPos(file); position < end; position = fileSystem.GetPos(file)) {
    CHUNKHEADER chunk;
    int64_t chunkEnd = 0;
    if (!ReadChunkWithin(file, end, &chunk, &chunkEnd))
      return 0;
    if (chunk.id == CHUNK_MESHDATA) {
      if (!Read3DSMeshChunks(file, list, chunkEnd) || !SeekTo(file, chunkEnd))
        return 0;
    } else {
      SkipToNextChunk(file, &chunk);
    }
  }
  return 1;
}

int G3D3DSTOOL::Read3DSMeshChunks(FILE* file, LINKEDLIST* list, int64_t end) {
  for (int64_t position = fileSystem.GetPos(file); position < end; position = fileSystem.GetPos(file)) {
    CHUNKHEADER chunk;
    int64_t chunkEnd = 0;
    if (!ReadChunkWithin(file, end, &chunk, &chunkEnd))
      return 0;
    if (chunk.id == CHUNK_NAMEDOBJECT) {
      if (!Read3DSObjectChunks(file, list, chunkEnd) || !SeekTo(file, chunkEnd))
        return 0;
    } else {
      SkipToNextChunk(file, &chunk);
    }
  }
  return 1;
}

// An object without a triangle mesh adds nothing to the list; one with several adds a mesh for
// each, all under the same name.
int G3D3DSTOOL::Read3DSObjectChunks(FILE* file, LINKEDLIST* list, int64_t end) {
  // The name ends with a zero inside the chunk; a longer one is cut.
  char name[G3D_3DS_NAME_SIZE];
  int length = 0;
  for (int64_t position = fileSystem.GetPos(file);; ++position) {
    // Reaching the chunk's end and a failed read both give -1, so a name without its closing zero
    // ends the load.
    int ch = position < end ? fileSystem.GetCh(file) : -1;
    if (ch == -1)
      return Fail(ERROR_INVALID);
    if (ch == 0)
      break;
    // Characters past the limit are still read, just not stored, so the file ends up behind the
    // zero and the sub-chunks are found.
    if (length < G3D_3DS_NAME_SIZE - 1)
      name[length++] = static_cast<char>(ch);
  }
  name[length] = '\0';

  for (int64_t position = fileSystem.GetPos(file); position < end; position = fileSystem.GetPos(file)) {
    CHUNKHEADER chunk;
    int64_t chunkEnd = 0;
    if (!ReadChunkWithin(file, end, &chunk, &chunkEnd))
      return 0;
    if (chunk.id != CHUNK_TRIMESH) {
      SkipToNextChunk(file, &chunk);
      continue;
    }
    // The mesh belongs to this loop until AppendMesh is called, so a failure while filling it
    // deletes it here.
    G3DPOLYHEDRON* mesh = NewMesh();
    if (mesh == nullptr)
      return 0;
    mesh->SetName(name);
    if (!Read3DSTriObjectChunks(file, mesh, chunkEnd) || !SeekTo(file, chunkEnd)) {
      delete mesh;
      return 0;
    }
    if (!AppendMesh(list, mesh))
      return 0;
  }
  return 1;
}

// Fills the mesh from its sub-chunks in whatever order they come. Faces may therefore precede the
// points they name, and indices can only be checked once the loop has finished.
int G3D3DSTOOL::Read3DSTriObjectChunks(FILE* file, G3DPOLYHEDRON* mesh, int64_t end) {
  // Mapping values are members, so those of an earlier mesh must be gone before this one is read.
  FreeMapping();
  for (int64_t position = fileSystem.GetPos(file); position < end; position = fileSystem.GetPos(file)) {
    CHUNKHEADER chunk;
    int64_t chunkEnd = 0;
    if (!ReadChunkWithin(file, end, &chunk, &chunkEnd))
      return 0;
    int result = 1;
    switch (chunk.id) {
    case CHUNK_VERTEXLIST:
      result = Read3DSTriVertices(file, mesh, chunkEnd);
      break;
    case CHUNK_FACELIST:
      result = Read3DSTriFaceList(file, mesh, chunkEnd);
      break;
    case CHUNK_MAPPINGLIST:
      result = Read3DSTriMapList(file, mesh, chunkEnd);
      break;
    default:
      SkipToNextChunk(file, &chunk);
      break;
    }
    if (!result) {
      FreeMapping();
      return 0;
    }
  }

  // Every corner must name a point, and a mapping value when there are any;
  // a mesh that cannot keep that promise is not built at all.
  GEOMETRYDATA* data = mesh->GetGeometryData();
  // An empty mapping list leaves both arrays null and counts as no mapping; the coordinates then
  // become 0.
  const bool mapped = mapU != nullptr && mapV != nullptr;
  for (int i = 0; i < data->numPolys; ++i) {
    G3DPOLY& poly = data->polys[i];
    // Indices were read as unsigned 16-bit values, so an upper bound is enough: with 8 points, 7
    // passes and 8 fails. The mapping list has its own count, which may be smaller than the number
    // of points.
    for (int corner : poly.point)
      if (corner >= data->numPoints || (mapped && corner >= numMapping)) {
        FreeMapping();
        return Fail(ERROR_INVALID);
      }
    if (mapped) {
      // The file keeps one mapping value per point, the polygon one per corner, so shared points
      // are copied into each triangle that uses them.
      poly.texU0 = mapU[poly.point[0]];
      poly.texV0 = mapV[poly.point[0]];
      poly.texU1 = mapU[poly.point[1]];
      poly.texV1 = mapV[poly.point[1]];
      poly.texU2 = mapU[poly.point[2]];
      poly.texV2 = mapV[poly.point[2]];
    } else {
      poly.texU0 = poly.texV0 = poly.texU1 = poly.texV1 = poly.texU2 = poly.texV2 = 0.0f;
    }
  }
  FreeMapping();
  return 1;
}

// Reads a 16-bit count and that many fixed-size records into one buffer, which the caller must
// delete[]. A count of 0 succeeds with records null; on failure records is null as well.
int G3D3DSTOOL::ReadRecords(FILE* file, int64_t end, int recordSize, int* count, uint8_t** records) {
  *records = nullptr;
  uint8_t countBytes[2];
  int64_t position = fileSystem.GetPos(file);
  if (position < 0 || end - position < 2 || !fileSystem.Read(file, countBytes, 2))
    return Fail(ERROR_INVALID);
  // Counts and indices are unsigned 16-bit values: a mesh may have up to
  // 65535 points.
  *count = Get16(countBytes);
  // The product is at most 65535 * 12 = 786420 for the callers here. Comparing it with what
  // remains behind the 2 count bytes before allocating means a false count costs no memory.
  int64_t bytes = static_cast<int64_t>(*count) * recordSize;
  if (bytes > end - position - 2)
    return Fail(ERROR_INVALID);
  if (*count == 0)
    return 1;
  *records = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
  if (*records == nullptr)
    return Fail(ERROR_MEMORY);
  if (!fileSystem.Read(file, *records, static_cast<size_t>(bytes))) {
    delete[] * records;
    *records = nullptr;
    return 0;
  }
  return 1;
}

int G3D3DSTOOL::Read3DSTriVertices(FILE* file, G3DPOLYHEDRON* mesh, int64_t end) {
  int count = 0;
  uint8_t* records = nullptr;
  if (!ReadRecords(file, end, 12, &count, &records))
    return 0;
  // A failure here or in StorePoint ends the loop through result, so the records are freed on one
  // path. With a count of 0 the loop never touches the null buffer.
  int result = mesh->CreateGeometryPoints(count);
  for (int i = 0; result && i < count; ++i) {
    const uint8_t* r = records + i * 12;
    double x = GetFloat(r);
    double y = GetFloat(r + 4);
    double z = GetFloat(r + 8);
    // The file's z is the model's y and its y the model's z.
    result = StorePoint(mesh, i, x * scale, z * scale, y * scale);
  }
  delete[] records;
  return result && SeekTo(file, end);
}

// Each record holds four 16-bit values: three point indices and a fourth that is passed over. The
// indices are stored unchecked; Read3DSTriObjectChunks checks them later.
int G3D3DSTOOL::Read3DSTriFaceList(FILE* file, G3DPOLYHEDRON* mesh, int64_t end) {
  int count = 0;
  uint8_t* records = nullptr;
  if (!ReadRecords(file, end, 8, &count, &records))
    return 0;
  int result = mesh->CreateGeometryPolys(count);
  // Fetched after CreateGeometryPolys, which provides the array; if that failed, the loop does not
  // run and polys is not used.
  G3DPOLY* polys = mesh->GetGeometryData()->polys;
  for (int i = 0; result && i < count; ++i) {
    const uint8_t* r = records + i * 8;
    polys[i].point[0] = Get16(r);
    polys[i].point[1] = Get16(r + 2);
    polys[i].point[2] = Get16(r + 4);
  }
  delete[] records;
  // Seeking to the end passes over the face list's own sub-chunks.
  return result && SeekTo(file, end);
}

// Leaves its result in mapU, mapV and numMapping for Read3DSTriObjectChunks to hand out to the
// corners, so the mesh itself is not needed. A second list in the same mesh replaces the first.
int G3D3DSTOOL::Read3DSTriMapList(FILE* file, G3DPOLYHEDRON*, int64_t end) {
  FreeMapping();
  int count = 0;
  uint8_t* records = nullptr;
  if (!ReadRecords(file, end, 8, &count, &records))
    return 0;
  if (count == 0)
    return SeekTo(file, end);
  mapU = new (std::nothrow) float[static_cast<size_t>(count)];
  mapV = new (std::nothrow) float[static_cast<size_t>(count)];
  // One allocation may have succeeded; FreeMapping releases it, and deleting the null one has no
  // effect.
  if (mapU == nullptr || mapV == nullptr) {
    delete[] records;
    FreeMapping();
    return Fail(ERROR_MEMORY);
  }
  numMapping = count;
  for (int i = 0; i < count; ++i) {
    float u = GetFloat(records + i * 8);
    float v = GetFloat(records + i * 8 + 4);
    // Checked before ConvertMapping, where an infinity minus its own whole part would become NaN
    // and end up in the mesh.
    if (!std::isfinite(u) || !std::isfinite(v)) {
      delete[] records;
      FreeMapping();
      return Fail(ERROR_INVALID);
    }
    mapU[i] = ConvertMapping(u);
    mapV[i] = ConvertMapping(v);
  }
  delete[] records;
  return SeekTo(file, end);
}
