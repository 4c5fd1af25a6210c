// G3D3DSTOOL: reads the triangle meshes of named objects from 3DS chunk
// files: their vertices, faces and mapping coordinates, and writes them. Every other chunk
// (lights, cameras, materials, smoothing groups, local axes, keyframes) is
// skipped. Each chunk must lie inside its parent and the file.
#pragma once

#include <cstdint>

#include "modelio/g3dfiletool.h"

constexpr uint16_t CHUNK_MAIN = 0x4D4D;
constexpr uint16_t CHUNK_MESHDATA = 0x3D3D;
constexpr uint16_t CHUNK_NAMEDOBJECT = 0x4000;
constexpr uint16_t CHUNK_TRIMESH = 0x4100;
constexpr uint16_t CHUNK_VERTEXLIST = 0x4110;
constexpr uint16_t CHUNK_FACELIST = 0x4120;
constexpr uint16_t CHUNK_MAPPINGLIST = 0x4140;
constexpr int CHUNK_HEADER_SIZE = 6;
constexpr int G3D_3DS_NAME_SIZE = 128; // object name buffer, terminator included

class G3D3DSTOOL : public G3DFILETOOL {
public:
  // One chunk header as stored: id, then the length of the whole chunk.
  struct CHUNKHEADER {
    uint16_t id = 0;
    uint32_t length = 0;
  };

  G3D3DSTOOL() = default;
  ~G3D3DSTOOL() override;

  // 1 when the file was read to its end. Meshes appended before a failure
  // stay in the list; the mesh being read when it fails does not.
  int Load(FILE* file, LINKEDLIST* list, int orientation, double scale) override;
  // Writes every mesh of the list as a named object with its points, faces
  // and mapping values (g3d3dstool_write.cpp). 0 when the list holds no mesh
  // with points and triangles, or a mesh has more than 65535 of either.
  int Save(FILE* file, LINKEDLIST* list, int orientation, double scale) override;

  // Mapping value v as texels of a 256-texel texture x 65536: |v|, or the
  // signed fractional part of v when |v| exceeds 1, times 255.
  static float ConvertMapping(float value);

  int Read3DSChunk(FILE* file, CHUNKHEADER* header);
  void SkipToNextChunk(FILE* file, const CHUNKHEADER* header);
  int Read3DSMainChunks(FILE* file, LINKEDLIST* list, int64_t end);
  int Read3DSMeshChunks(FILE* file, LINKEDLIST* list, int64_t end);
  int Read3DSObjectChunks(FILE* file, LINKEDLIST* list, int64_t end);
  int Read3DSTriObjectChunks(FILE* file, G3DPOLYHEDRON* mesh, int64_t end);
  int Read3DSTriVertices(FILE* file, G3DPOLYHEDRON* mesh, int64_t end);
  int Read3DSTriFaceList(FILE* file, G3DPOLYHEDRON* mesh, int64_t end);
  int Read3DSTriMapList(FILE* file, G3DPOLYHEDRON* mesh, int64_t end);

private:
  // The header of the next chunk of a loop that ends at end, and where the
  // chunk ends; 0 when it cannot be read, is shorter than its header or runs
  // past end.
  int ReadChunkWithin(FILE* file, int64_t end, CHUNKHEADER* header, int64_t* chunkEnd);
  // Reads count records of recordSize bytes after a 16-bit count, all inside
  // the chunk ending at end, into a new buffer (null for no records). 0 when
  // they do not fit or memory runs out.
  int ReadRecords(FILE* file, int64_t end, int recordSize, int* count, uint8_t** records);
  void FreeMapping();

  float* mapU = nullptr; // owned; only while one triangle mesh is read
  float* mapV = nullptr;
  int numMapping = 0;
};
