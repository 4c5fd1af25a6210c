// Helpers of the model-file tests: open files made of bytes in memory, a
// list that frees its meshes, 3DS chunk building, and the check every loaded
// mesh must pass whatever the file held.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "modelio/g3dfiletool.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"
#include "tests/support/testsupport.h"

namespace modeltest {

// A read-only stream over a copy of the bytes (an empty one is a real empty
// temporary file).
class MemoryFile {
public:
  explicit MemoryFile(std::string contents) : bytes(std::move(contents)) {
    // fmemopen may refuse a buffer of length zero, so an empty file needs a real temporary one.
    // Otherwise the stream reads straight from the bytes, which must stay unchanged while it is
    // open.
    file = bytes.empty() ? std::tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
  }
  // A copy would close the same stream twice, and its stream would still read from the buffer of
  // the first object.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // The body of a destructor runs before the members go, so the stream is closed while its buffer
  // still exists.
  ~MemoryFile() {
    if (file != nullptr)
      std::fclose(file);
  }
  // The stream stays owned by this object and must not be closed by the caller. It is null when
  // opening failed.
  FILE* get() const { return file; }

private:
  std::string bytes;
  FILE* file = nullptr;
};

// The meshes a load produced, destroyed with the list.
struct MeshList {
  LINKEDLIST list;
  MeshList() = default;
  MeshList(const MeshList&) = delete;
  MeshList& operator=(const MeshList&) = delete;
  ~MeshList() { list.ClearAllNode(); }

  // Counts the nodes whatever they hold, so an object that is not a mesh is included.
  int Count() const {
    int n = 0;
    for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next)
      ++n;
    return n;
  }
  // Returns null for an index past the end, a node without an object, or an object of another
  // type. The type is checked first because the static_cast does not check it.
  G3DPOLYHEDRON* Mesh(int index) const {
    LISTOBJECT* node = list.GetHead();
    for (int i = 0; node != nullptr && i < index; ++i)
      node = node->next;
    if (node == nullptr || node->object == nullptr || node->object->GetType() != G3D_OBJECT_POLYHEDRON)
      return nullptr;
    return static_cast<G3DPOLYHEDRON*>(node->object);
  }
};

inline int LoadBytes(G3DFILETOOL& tool, const std::string& bytes, MeshList* meshes, int orientation = 0,
                     double scale = 1.0) {
  // The stream closes when this function returns, so a tool must have read all it needs by the end
  // of Load.
  MemoryFile file(bytes);
  return tool.Load(file.get(), &meshes->list, orientation, scale);
}

// Every triangle corner names a point, every number is finite.
inline void ExpectSound(const MeshList& meshes) {
  // The ASSERT macros return from the function they stand in, so this one has to be void. The
  // first bad value ends the check, but the calling test goes on.
  for (LISTOBJECT* node = meshes.list.GetHead(); node != nullptr; node = node->next) {
    ASSERT_NE(node->object, nullptr);
    ASSERT_EQ(node->object->GetType(), G3D_OBJECT_POLYHEDRON);
    const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(node->object)->GetGeometryData();
    for (int i = 0; i < data->numPoints; ++i)
      ASSERT_TRUE(std::isfinite(data->localPoints[i].x) && std::isfinite(data->localPoints[i].y) &&
                  std::isfinite(data->localPoints[i].z));
    for (int i = 0; i < data->numPolys; ++i) {
      const G3DPOLY& p = data->polys[i];
      // Valid corners run from 0 to numPoints - 1. In a mesh without points a single triangle is
      // therefore enough to fail.
      for (int corner : p.point)
        ASSERT_TRUE(corner >= 0 && corner < data->numPoints) << "triangle " << i << " corner " << corner;
      for (float t : {p.texU0, p.texV0, p.texU1, p.texV1, p.texU2, p.texV2})
        ASSERT_TRUE(std::isfinite(t));
    }
  }
}

inline std::array<int, 3> Corners(const G3DPOLY& poly) {
  return {poly.point[0], poly.point[1], poly.point[2]};
}

using Tris = std::vector<std::array<int, 3>>;

inline Tris Triangles(const G3DPOLYHEDRON* mesh) {
  Tris out;
  const GEOMETRYDATA* data = mesh->GetGeometryData();
  // The triangles keep the order of the mesh, so tests can compare the whole vector at once.
  for (int i = 0; i < data->numPolys; ++i)
    out.push_back(Corners(data->polys[i]));
  return out;
}

// A hand-written file of tests/data/modelio.
inline std::string Data(const std::string& name) {
  // The directory macro must be a string literal, because it is joined to "/modelio/" at compile
  // time.
  return testsupport::ReadFile(CORV_TEST_DATA_DIR "/modelio/" + name);
}

inline std::array<float, 3> Point(const G3DPOLYHEDRON* mesh, int index) {
  // The index is not checked; the caller keeps it below numPoints.
  const FLPVECTOR& p = mesh->GetGeometryData()->localPoints[index];
  return {p.x, p.y, p.z};
}

// 3DS building blocks, little-endian.
inline std::string U16(unsigned value) {
  // The low byte comes first and bits above the sixteenth are dropped: 300 is 0x012C and gives the
  // bytes 2C 01. The braces build a string of exactly two characters, so zero bytes are kept.
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

inline std::string U32(uint32_t value) {
  return U16(value & 0xFFFF) + U16(value >> 16);
}

inline std::string F32(float value) {
  uint32_t bits = 0;
  // Copying the bits keeps NaN and infinity as they are, which the damaged files need. 1.0 is
  // 0x3F800000 and gives the bytes 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof(bits));
  return U32(bits);
}

inline std::string Chunk(unsigned id, const std::string& contents) {
  // The length field counts the chunk's own header, two bytes of id and four of length. An empty
  // chunk thus has length 6, and one holding a single U32 has length 10.
  return U16(id) + U32(static_cast<uint32_t>(contents.size() + 6)) + contents;
}

inline std::string VertexList(const std::vector<std::array<float, 3>>& points) {
  // The count has 16 bits, so a list of more than 65535 points would be written with a wrong
  // count.
  std::string s = U16(static_cast<unsigned>(points.size()));
  for (const auto& p : points)
    s += F32(p[0]) + F32(p[1]) + F32(p[2]);
  return Chunk(0x4110, s);
}

inline std::string FaceList(const std::vector<std::array<unsigned, 3>>& faces,
                            const std::string& subChunks = "") {
  std::string s = U16(static_cast<unsigned>(faces.size()));
  // A face takes eight bytes: three point indices and a word of flags, here 7.
  for (const auto& f : faces)
    s += U16(f[0]) + U16(f[1]) + U16(f[2]) + U16(7);
  // The sub-chunks follow the face records inside the same chunk, so its length covers them too.
  return Chunk(0x4120, s + subChunks);
}

inline std::string MapList(const std::vector<std::pair<float, float>>& values) {
  // There is one pair for each point, not for each corner of a face.
  std::string s = U16(static_cast<unsigned>(values.size()));
  for (const auto& v : values)
    s += F32(v.first) + F32(v.second);
  return Chunk(0x4140, s);
}

inline std::string NamedObject(const std::string& name, const std::string& contents) {
  // The name ends with a zero byte. It is built by count because appending the literal "\0" would
  // add nothing.
  return Chunk(0x4000, name + std::string(1, '\0') + contents);
}

inline std::string TriMesh(const std::string& contents) {
  return Chunk(0x4100, contents);
}

inline std::string Model3DS(const std::string& objects, const std::string& afterMeshData = "") {
  // The objects lie inside the mesh data chunk, while afterMeshData stands beside it in the main
  // chunk.
  return Chunk(0x4D4D,
               Chunk(0x0002, U32(3)) + Chunk(0x3D3D, Chunk(0x3D3E, U32(3)) + objects) + afterMeshData);
}

// One triangle with three points and, when asked, a mapping value each.
inline std::string Triangle(const std::string& name, bool mapped) {
  std::string mesh = VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + FaceList({{0, 1, 2}});
  if (mapped)
    mesh += MapList({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
  return NamedObject(name, TriMesh(mesh));
}

// 255 * 65536 is 16711680, which a float holds exactly, so simple fractions of it can be compared
// for equality.
constexpr float TEXELS = 255.0f * 65536.0f; // a mapping value of 1.0

} // namespace modeltest
