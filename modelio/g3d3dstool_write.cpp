// G3D3DSTOOL::Save: every mesh of the list as a named object of a 3DS file,
// with its points, faces and mapping values, in the layout other programs
// read as well as this system's reader. A point whose triangles give it
// different mapping values is written once for each.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dmeshedit.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

constexpr uint16_t CHUNK_VERSION = 0x0002;
constexpr uint16_t CHUNK_MESHVERSION = 0x3D3E;
constexpr uint16_t CHUNK_MASTERSCALE = 0x0100;
constexpr int MAX_3DS_NAME = 64; // characters kept of a mesh's name
constexpr double TEXELS = 255.0 * 65536.0;

// A chunk being built: its contents, then its header in front when done.
struct CHUNK {
  uint16_t id;
  std::string bytes;
  explicit CHUNK(uint16_t chunkId) : id(chunkId) {}
  void U16(uint32_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F32(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void Add(const CHUNK& child) { bytes += child.Whole(); }
  std::string Whole() const {
    CHUNK header(0);
    header.U16(id);
    header.U32(static_cast<uint32_t>(bytes.size() + CHUNK_HEADER_SIZE));
    return header.bytes + bytes;
  }
};

// The triangle mesh chunk of one mesh; false when it has more points or
// faces than a 3DS object holds.
bool BuildTriMesh(const GEOMETRYDATA* data, double scale, CHUNK* mesh) {
  const bool mapped = G3DMESHEDIT::IsMapped(data);
  // The file's vertices: a point with its mapping values.
  std::vector<std::tuple<int, float, float>> vertices;
  std::map<std::tuple<int, float, float>, int> index;
  std::vector<int> corners;
  corners.reserve(static_cast<size_t>(data->numPolys) * 3);
  for (int t = 0; t < data->numPolys; ++t) {
    const G3DPOLY& p = data->polys[t];
    const float u[3] = {p.texU0, p.texU1, p.texU2};
    const float v[3] = {p.texV0, p.texV1, p.texV2};
    for (int k = 0; k < 3; ++k) {
      const auto key =
          mapped ? std::make_tuple(p.point[k], u[k], v[k]) : std::make_tuple(p.point[k], 0.0f, 0.0f);
      auto [it, added] = index.try_emplace(key, static_cast<int>(vertices.size()));
      if (added)
        vertices.push_back(key);
      corners.push_back(it->second);
    }
  }
  if (vertices.size() > 0xFFFF || data->numPolys > 0xFFFF)
    return false;
  CHUNK points(CHUNK_VERTEXLIST);
  points.U16(static_cast<uint32_t>(vertices.size()));
  for (const auto& vertex : vertices) {
    const FLPVECTOR& p = data->localPoints[std::get<0>(vertex)];
    // The file's y is the model's z and its z the model's y.
    points.F32(static_cast<float>(p.x * scale));
    points.F32(static_cast<float>(p.z * scale));
    points.F32(static_cast<float>(p.y * scale));
  }
  mesh->Add(points);
  CHUNK faces(CHUNK_FACELIST);
  faces.U16(static_cast<uint32_t>(data->numPolys));
  for (int t = 0; t < data->numPolys; ++t) {
    faces.U16(static_cast<uint32_t>(corners[t * 3]));
    faces.U16(static_cast<uint32_t>(corners[t * 3 + 1]));
    faces.U16(static_cast<uint32_t>(corners[t * 3 + 2]));
    faces.U16(7); // all three edges visible
  }
  mesh->Add(faces);
  if (mapped) {
    // Mapping values as modelling programs mean them: v runs up the picture,
    // the rows of the texture down it.
    CHUNK mapping(CHUNK_MAPPINGLIST);
    mapping.U16(static_cast<uint32_t>(vertices.size()));
    for (const auto& vertex : vertices) {
      mapping.F32(static_cast<float>(std::get<1>(vertex) / TEXELS));
      mapping.F32(static_cast<float>(1.0 - std::get<2>(vertex) / TEXELS));
    }
    mesh->Add(mapping);
  }
  return true;
}

} // namespace

int G3D3DSTOOL::Save(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  CHUNK meshData(CHUNK_MESHDATA);
  CHUNK meshVersion(CHUNK_MESHVERSION);
  meshVersion.U32(3);
  meshData.Add(meshVersion);
  CHUNK masterScale(CHUNK_MASTERSCALE);
  masterScale.F32(1.0f);
  meshData.Add(masterScale);
  int written = 0;
  for (LISTOBJECT* node = list != nullptr ? list->GetHead() : nullptr; node != nullptr; node = node->next) {
    if (node->object == nullptr || node->object->GetType() != G3D_OBJECT_POLYHEDRON)
      continue;
    const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(node->object)->GetGeometryData();
    if (data->numPoints == 0 || data->numPolys == 0)
      continue;
    CHUNK object(CHUNK_NAMEDOBJECT);
    const std::string name = std::string(node->object->GetName()).substr(0, MAX_3DS_NAME);
    object.bytes += name;
    object.bytes += '\0';
    CHUNK mesh(CHUNK_TRIMESH);
    if (!BuildTriMesh(data, scale, &mesh)) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
    object.Add(mesh);
    meshData.Add(object);
    ++written;
  }
  if (written == 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  CHUNK main(CHUNK_MAIN);
  CHUNK version(CHUNK_VERSION);
  version.U32(3);
  main.Add(version);
  main.Add(meshData);
  const std::string bytes = main.Whole();
  return fileSystem.Write(file, bytes.data(), bytes.size());
}
