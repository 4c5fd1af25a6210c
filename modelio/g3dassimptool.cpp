// G3DASSIMPTOOL: the import in a child process and the meshes built from
// what it sends back through a pipe. The child walks the node tree, applies
// each node's transform and writes plain arrays; the parent checks every
// count and index before it builds anything, and reports a child that
// crashed, hung or failed as a file that cannot be read.
#include "modelio/g3dassimptool.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

// The extensions sent to this reader, lower case.
const char* const kExtensions[] = {"obj", "gltf", "glb", "ply",  "stl",  "dae", "fbx",     "lwo",
                                   "lws", "lxo",  "x",   "off",  "ms3d", "ac",  "ase",     "3mf",
                                   "amf", "b3d",  "md2", "md3",  "smd",  "nff", "md5mesh", "irrmesh",
                                   "xgl", "zgl",  "dxf", "ogex", "q3o",  "q3s", "raw",     "cob"};

// Opens and closes the message. Decode checks both, the second one to notice a message that ends
// early or whose counts do not match its contents.
constexpr uint32_t kMagic = 0x4D445643; // "CVDM"
// Bounds the recursion of WriteMeshes, so a very deep node tree cannot exhaust the child's stack.
// The root has depth 0; nodes deeper than 256 are left out without an error.
constexpr int kMaxNodeDepth = 256;
constexpr int kExitCannotSend = 3; // the child's status when the pipe fails
constexpr size_t kMaxMessage = size_t{1} << 31;

// Writing the message in the child.
struct WRITER {
  std::string bytes;
  // Numbers go out in the machine's own byte order, which is enough because the reader is the same
  // program on the same machine.
  void U32(uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
  void F32(float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
  void Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    bytes += s;
  }
};

// Reading it in the parent: every read checked against what arrived.
struct READER {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;
  bool Has(size_t n) {
    // ok stays false after the first read that does not fit, and at then stops moving, so callers
    // may do several reads and test ok once. at never passes the size, which keeps the unsigned
    // subtraction from wrapping. With 10 bytes and at 8, U32 returns 0 and clears ok.
    ok = ok && bytes.size() - at >= n;
    return ok;
  }
  uint32_t U32() {
    uint32_t v = 0;
    if (Has(4))
      std::memcpy(&v, bytes.data() + at, 4), at += 4;
    return v;
  }
  float F32() {
    float v = 0;
    if (Has(4))
      std::memcpy(&v, bytes.data() + at, 4), at += 4;
    return v;
  }
  std::string Text() {
    uint32_t n = U32();
    // The length came with the message, so it is compared with the bytes left before a string of
    // that size is made.
    if (!Has(n))
      return "";
    std::string s = bytes.substr(at, n);
    at += n;
    return s;
  }
};

void WriteMeshes(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, int depth, WRITER* out,
                 uint32_t* count) {
  if (node == nullptr || depth > kMaxNodeDepth)
    return;
  // Transforms accumulate from the root down. A mesh named by several nodes is written once for
  // each of them, at each node's place.
  const aiMatrix4x4 transform = parent * node->mTransformation;
  for (unsigned m = 0; m < node->mNumMeshes; ++m) {
    if (node->mMeshes[m] >= scene->mNumMeshes)
      continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
    if (mesh == nullptr || (mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 ||
        mesh->mVertices == nullptr)
      continue;
    // The count goes out ahead of the indices, so the faces are gone through twice. Both loops
    // must apply the same test: if they differed, the parent would take the wrong number of bytes
    // and misread what follows.
    uint32_t triangles = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices == 3 && face.mIndices[0] < mesh->mNumVertices &&
          face.mIndices[1] < mesh->mNumVertices && face.mIndices[2] < mesh->mNumVertices)
        ++triangles;
    }
    if (triangles == 0)
      continue;
    const bool mapped = mesh->mTextureCoords[0] != nullptr;
    out->Text(mesh->mName.length > 0 ? mesh->mName.C_Str() : node->mName.C_Str());
    out->U32(mesh->mNumVertices);
    out->U32(triangles);
    out->U32(mapped ? 1 : 0);
    // All vertices are sent, including those no triangle uses, so the face indices stay valid
    // without renumbering.
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      const aiVector3D p = transform * mesh->mVertices[v];
      out->F32(p.x), out->F32(p.y), out->F32(p.z);
    }
    if (mapped)
      for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        out->F32(mesh->mTextureCoords[0][v].x), out->F32(mesh->mTextureCoords[0][v].y);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices == 3 && face.mIndices[0] < mesh->mNumVertices &&
          face.mIndices[1] < mesh->mNumVertices && face.mIndices[2] < mesh->mNumVertices)
        out->U32(face.mIndices[0]), out->U32(face.mIndices[1]), out->U32(face.mIndices[2]);
    }
    ++*count;
  }
  for (unsigned c = 0; c < node->mNumChildren; ++c)
    WriteMeshes(scene, node->mChildren[c], transform, depth + 1, out, count);
}

// The child's whole work: import, then the message. Never returns.
[[noreturn]] void ImportInChild(const char* fileName, int pipeOut) {
  WRITER out;
  out.U32(kMagic);
  Assimp::Importer importer;
  // Polygons are split because the mesh format holds triangles only, equal vertices are shared,
  // and sorting by primitive type keeps points and lines out of the triangle meshes.
  const aiScene* scene = importer.ReadFile(fileName, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                         aiProcess_SortByPType);
  if (scene == nullptr || scene->mRootNode == nullptr) {
    // A file the importer refuses is a normal result: status 1 and the reason go through the pipe,
    // and the child still exits with 0. LoadFile takes other exit statuses for a crash or a failed
    // send.
    out.U32(1);
    const char* why = importer.GetErrorString();
    out.Text(why != nullptr && *why != '\0' ? why : "the importer read nothing");
  } else {
    out.U32(0);
    std::vector<std::string> names;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
      aiString path;
      if (scene->mMaterials[i] != nullptr &&
          scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == aiReturn_SUCCESS &&
          path.length > 0) {
        std::string name = path.C_Str();
        bool known = false;
        // Materials often share a texture; each name is sent once, in the order of first use.
        for (const auto& n : names)
          known = known || n == name;
        if (!known)
          names.push_back(name);
      }
    }
    out.U32(static_cast<uint32_t>(names.size()));
    for (const auto& n : names)
      out.Text(n);
    // The mesh count stands before the meshes but is known only after the walk, so they are
    // collected in a buffer of their own.
    WRITER meshes;
    uint32_t count = 0;
    WriteMeshes(scene, scene->mRootNode, aiMatrix4x4(), 0, &meshes, &count);
    out.U32(count);
    out.bytes += meshes.bytes;
  }
  out.U32(kMagic);
  const char* p = out.bytes.data();
  size_t left = out.bytes.size();
  while (left > 0) {
    // A pipe may take just part of the data, so the loop moves on by what was written.
    ssize_t n = write(pipeOut, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      _exit(kExitCannotSend);
    p += n;
    left -= static_cast<size_t>(n);
  }
  // _exit skips the exit handlers and stdio buffers copied from the parent, which must not run or
  // be flushed a second time here.
  _exit(0);
}

// Texels x 65536 of a 256-texel texture. Rows run down the picture, while
// the importer's v runs up it.
float Texels(float value) {
  // 0.5 gives 8355840 and 1.0 gives 16711680. This only scales; Decode has turned v round before
  // the call.
  return static_cast<float>(value * 255.0 * 65536.0);
}

} // namespace

bool G3DASSIMPTOOL::IsModelName(const char* fileName) {
  if (fileName == nullptr)
    return false;
  const char* dot = std::strrchr(fileName, '.');
  const char* slash = std::strrchr(fileName, '/');
  // A dot before the last slash belongs to a directory: "models.obj/cube" has no extension.
  if (dot == nullptr || (slash != nullptr && dot < slash))
    return false;
  for (const char* e : kExtensions)
    if (strcasecmp(dot + 1, e) == 0)
      return true;
  return false;
}

int G3DASSIMPTOOL::LoadFile(const char* fileName, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  // Must start empty: after the child has ended, an empty error is what lets LoadFile go on to
  // Decode.
  error.clear();
  textureNames.clear();
  if (fileName == nullptr || list == nullptr) {
    error = "no file";
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot start the importer: ") + std::strerror(errno);
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  // Pending stdio output is written out before fork copies the buffers, so it cannot appear from
  // both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    error = std::string("cannot start the importer: ") + std::strerror(errno);
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (child == 0) {
    close(fds[0]);
    ImportInChild(fileName, fds[1]);
  }
  // The parent has to give up its copy of the write end. While it stayed open, read would not
  // report the end of the data when the child exits, and the loop would wait for the timeout.
  close(fds[1]);
  std::string message;
  bool timedOut = false, tooLong = false;
  // One deadline covers the whole import, so a child that sends a few bytes now and then cannot
  // extend it. The steady clock ignores changes of the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(IMPORT_TIMEOUT_S);
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wait = {fds[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR)
      continue;
    // 0 means the child has closed its end, the usual way out of the loop.
    if (n <= 0)
      break;
    if (message.size() + static_cast<size_t>(n) > kMaxMessage) {
      tooLong = true;
      break;
    }
    message.append(buffer, static_cast<size_t>(n));
  }
  // Closed before the wait, so that a child still writing to a full pipe gets an error or a signal
  // instead of blocking while waitpid waits for it.
  close(fds[0]);
  if (timedOut || tooLong)
    kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // These two come first because the SIGKILL sent above also makes WIFSIGNALED true, and the user
  // would be told of a crash.
  if (timedOut) {
    error = "the importer took longer than " + std::to_string(IMPORT_TIMEOUT_S) + " seconds";
  } else if (tooLong) {
    error = "the model is too large";
  } else if (WIFSIGNALED(status)) {
    error = std::string("the importer crashed on this file (") + strsignal(WTERMSIG(status)) + ")";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) == kExitCannotSend) {
    error = "the importer's result could not be sent";
  } else if (WEXITSTATUS(status) != 0) {
    // The child ends only with 0 or kExitCannotSend itself: any other
    // status is a crash caught on its way out (a sanitizer's report, say).
    error = "the importer crashed on this file (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  if (!error.empty()) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  return Decode(message, list);
}

int G3DASSIMPTOOL::Decode(const std::string& message, LINKEDLIST* list) {
  READER in{message};
  // The order read here must match what ImportInChild and WriteMeshes write: mark, status, texture
  // names, mesh count, meshes, mark. Status 1 is followed by the reason alone.
  if (in.U32() != kMagic || message.size() < 8) {
    error = "the importer sent nothing";
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (in.U32() != 0) {
    error = in.Text();
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  const uint32_t textures = in.U32();
  // Testing ok ends the loop at the first name that does not fit, however large the count claims
  // to be.
  for (uint32_t i = 0; i < textures && in.ok; ++i) {
    std::string name = in.Text();
    if (in.ok)
      textureNames.push_back(name);
  }
  const uint32_t meshes = in.U32();
  LINKEDLIST made; // the meshes of this file, handed over only when all are built
  int result = in.ok ? 1 : 0;
  for (uint32_t m = 0; m < meshes && result; ++m) {
    const std::string name = in.Text();
    const uint32_t points = in.U32(), triangles = in.U32(), mapped = in.U32();
    // Checks the mesh's whole size before memory is taken: 12 bytes a point, 20 with mapping, and
    // 12 a triangle. A mapped mesh of 8 points and 12 triangles needs 160 + 144 = 304 bytes. The
    // reads below then cannot run short.
    if (!in.ok || points == 0 || points > GEOMETRY_MAX_COUNT || triangles == 0 ||
        triangles > GEOMETRY_MAX_COUNT ||
        !in.Has(static_cast<size_t>(points) * (mapped ? 20 : 12) + static_cast<size_t>(triangles) * 12)) {
      result = 0;
      error = "the importer's meshes do not add up";
      break;
    }
    G3DPOLYHEDRON* mesh = NewMesh();
    if (mesh == nullptr || !mesh->CreateGeometryData(static_cast<int>(points), static_cast<int>(triangles))) {
      delete mesh;
      error = "not enough memory";
      errorHandler.SetError(ERROR_MEMORY);
      result = 0;
      break;
    }
    mesh->SetName(name.c_str());
    for (uint32_t i = 0; i < points && result; ++i) {
      // Separate initialisers run from left to right, which keeps the message's order; calls
      // inside one argument list would have no fixed order. With scale 10, (1, 2, 3) becomes (10,
      // 20, -30), and the test for 0 avoids storing -0.
      const double x = in.F32(), y = in.F32(), z = in.F32();
      // The importer's space is right-handed with y up; the system's is
      // left-handed, so z turns round (as the 3DS reader's axis swap does).
      result = StorePoint(mesh, static_cast<int>(i), x * scale, y * scale, z == 0.0 ? 0.0 : -z * scale);
    }
    if (!result)
      error = "a point is not a finite number";
    std::vector<float> u, v;
    if (mapped) {
      u.resize(points);
      v.resize(points);
      for (uint32_t i = 0; i < points; ++i) {
        u[i] = in.F32();
        // v is turned to run down the picture, 0.25 becoming 0.75. A pair that is not finite is
        // set to 0 instead of failing the file, unlike a point.
        v[i] = 1.0f - in.F32();
        if (!std::isfinite(u[i]) || !std::isfinite(v[i]))
          u[i] = v[i] = 0.0f;
      }
    }
    G3DPOLY* polys = mesh->GetGeometryData()->polys;
    for (uint32_t t = 0; t < triangles && result; ++t) {
      G3DPOLY& poly = polys[t];
      for (int& corner : poly.point) {
        const uint32_t index = in.U32();
        corner = static_cast<int>(index);
        // The comparison is unsigned, so indices too large for an int are caught too. The bad
        // corner is already stored, but the mesh is deleted below before anything uses it.
        if (index >= points)
          result = 0;
      }
      if (!result) {
        error = "a triangle names a point the mesh does not have";
        break;
      }
      if (mapped) {
        // The texture repeats every 256 texels: each triangle is moved by
        // whole textures so that its values start inside the first one.
        const float lowU =
            std::floor(std::fmin(u[poly.point[0]], std::fmin(u[poly.point[1]], u[poly.point[2]])));
        const float lowV =
            std::floor(std::fmin(v[poly.point[0]], std::fmin(v[poly.point[1]], v[poly.point[2]])));
        // Values 2.25, 2.5 and 3 have low 2 and become 0.25, 0.5 and 1; a lowest value of -0.25
        // has low -1 and becomes 0.75. All three corners move by the same amount, which keeps
        // their distances. The cap of 64 limits the result to 1069547520, within a signed 32-bit
        // integer.
        auto fit = [](float value, float low) { return Texels(std::fmin(value - low, 64.0f)); };
        poly.texU0 = fit(u[poly.point[0]], lowU);
        poly.texV0 = fit(v[poly.point[0]], lowV);
        poly.texU1 = fit(u[poly.point[1]], lowU);
        poly.texV1 = fit(v[poly.point[1]], lowV);
        poly.texU2 = fit(u[poly.point[2]], lowU);
        poly.texV2 = fit(v[poly.point[2]], lowV);
      }
    }
    // Bad points and bad triangles both end here. The mesh is not in made yet, so it is deleted by
    // hand.
    if (!result) {
      delete mesh;
      errorHandler.SetError(ERROR_INVALID);
      break;
    }
    if (!AppendMesh(&made, mesh)) {
      error = "not enough memory";
      result = 0;
    }
  }
  if (result && (in.U32() != kMagic || !in.ok)) {
    error = "the importer's message is cut short";
    result = 0;
  }
  if (result && meshes == 0) {
    error = "the file holds no triangles";
    result = 0;
  }
  if (!result) {
    // An error code set earlier, such as ERROR_MEMORY, is kept; the other failures above set just
    // the text and get ERROR_INVALID here. The caller's list has not been touched so far.
    if (errorHandler.GetError() == ERROR_NONE)
      errorHandler.SetError(ERROR_INVALID);
    made.ClearAllNode();
    return 0;
  }
  // Hand the meshes over in order; the list then owns them, and the nodes
  // of this one go with it (its objects survive).
  for (LISTOBJECT* node = made.GetHead(); node != nullptr; node = node->next) {
    // After the first failure the remaining meshes are deleted, since no list will own them; those
    // already handed over stay in the caller's list.
    if (result && list->AddObject(node->object))
      continue;
    if (result) {
      errorHandler.SetError(ERROR_MEMORY);
      error = "not enough memory";
      result = 0;
    }
    delete node->object;
    node->object = nullptr;
  }
  return result;
}
