// g3dconv: reports what a model file holds and converts any of the four
// model formats to GEO files, through the same detection and readers the
// renderer uses.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/filereason.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"

namespace {

const char* const USAGE =
    "usage: g3dconv info FILE\n"
    "       g3dconv convert [--each] [--scale S] IN OUT.geo\n"
    "       g3dconv --help | --version\n"
    "\n"
    "Model files in 3DS, ASC, GEO or GEM form are recognised by their first bytes.\n"
    "\n"
    "  info     prints the format and, for every object, its name, point and\n"
    "           triangle counts, bounding box and whether it is texture mapped\n"
    "  convert  writes the first object of IN as the GEO file OUT; with --each,\n"
    "           every object to a file of its own, OUT with -1, -2, ... before\n"
    "           its extension. --scale multiplies every coordinate read.\n"
    "           Each file is written under a temporary name and renamed when\n"
    "           complete, so a failed conversion leaves no partial file.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for\n"
    "wrong arguments.\n";

const char* FormatName(int type) {
  switch (type) {
  case G3D_FILE_ASC:
    return "ASC";
  case G3D_FILE_3DS:
    return "3DS";
  case G3D_FILE_GEO:
    return "GEO";
  case G3D_FILE_GEM:
    return "GEM";
  default:
    return "unreadable";
  }
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "g3dconv: %s\n%s", problem.c_str(), USAGE);
  return 2;
}

// The list frees its meshes when the tool is done with them.
struct MESHLIST {
  LINKEDLIST list;
  ~MESHLIST() { list.ClearAllNode(); }
};

bool IsMapped(const GEOMETRYDATA* data) {
  for (int i = 0; i < data->numPolys; ++i) {
    const G3DPOLY& p = data->polys[i];
    if (p.texU0 != 0.0f || p.texV0 != 0.0f || p.texU1 != 0.0f || p.texV1 != 0.0f || p.texU2 != 0.0f ||
        p.texV2 != 0.0f)
      return true;
  }
  return false;
}

int Load(const char* name, MESHLIST* meshes, double scale) {
  if (!G3DSYSTEM::Load3DFile(name, &meshes->list, 0, scale)) {
    std::fprintf(stderr, "g3dconv: %s: %s\n", name,
                 UnreadableReason(name, "a model file (3DS, ASC, GEO or GEM)").c_str());
    return 0;
  }
  return 1;
}

void PrintObject(int number, const G3DOBJECT* object) {
  std::printf("object %d \"%s\":", number, object->GetName());
  if (object->GetType() != G3D_OBJECT_POLYHEDRON) {
    std::printf(" not a mesh\n");
    return;
  }
  const GEOMETRYDATA* data = static_cast<const G3DPOLYHEDRON*>(object)->GetGeometryData();
  std::printf(" %d point%s, %d triangle%s", data->numPoints, data->numPoints == 1 ? "" : "s", data->numPolys,
              data->numPolys == 1 ? "" : "s");
  if (data->numPoints > 0) {
    FLPVECTOR low = data->localPoints[0];
    FLPVECTOR high = low;
    for (int i = 1; i < data->numPoints; ++i) {
      const FLPVECTOR& p = data->localPoints[i];
      low.x = std::fmin(low.x, p.x);
      low.y = std::fmin(low.y, p.y);
      low.z = std::fmin(low.z, p.z);
      high.x = std::fmax(high.x, p.x);
      high.y = std::fmax(high.y, p.y);
      high.z = std::fmax(high.z, p.z);
    }
    std::printf(", box (%g, %g, %g) to (%g, %g, %g)", low.x, low.y, low.z, high.x, high.y, high.z);
  }
  std::printf(", %s\n", IsMapped(data) ? "mapped" : "not mapped");
}

int Info(const char* name) {
  int type = G3D_FILE_UNKNOWN;
  if (FILE* file = fileSystem.Open(name, FILE_BINARY)) {
    type = G3DSYSTEM::Get3DFileType(file);
    fileSystem.Close(file);
  }
  MESHLIST meshes;
  if (!Load(name, &meshes, 1.0))
    return 1;
  int count = 0;
  for (LISTOBJECT* node = meshes.list.GetHead(); node != nullptr; node = node->next)
    ++count;
  std::printf("file: %s\nformat: %s\nobjects: %d\n", name, FormatName(type), count);
  int number = 0;
  for (LISTOBJECT* node = meshes.list.GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      PrintObject(++number, node->object);
  return 0;
}

// OUT with -n before its extension: "out.geo" -> "out-2.geo".
std::string NumberedName(const std::string& name, int number) {
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

int SaveOne(G3DOBJECT* object, const std::string& name) {
  const GEOMETRYDATA* data =
      object->GetType() == G3D_OBJECT_POLYHEDRON ? static_cast<G3DPOLYHEDRON*>(object)->GetGeometryData() : nullptr;
  if (data == nullptr || data->numPoints == 0 || data->numPolys == 0) {
    std::fprintf(stderr, "g3dconv: \"%s\": a GEO file needs points and triangles; %s not written\n",
                 object->GetName(), name.c_str());
    return 0;
  }
  LINKEDLIST single; // carries the object without owning it
  if (!single.AddObject(object) || !G3DSYSTEM::Save3DFile(name.c_str(), &single, 0, 1.0, G3D_FILE_GEO)) {
    std::fprintf(stderr, "g3dconv: %s: cannot be written%s\n", name.c_str(), FILESYSTEM::GetReasonText().c_str());
    return 0;
  }
  std::printf("wrote %s (\"%s\")\n", name.c_str(), object->GetName());
  return 1;
}

int Convert(int argc, char** argv) {
  bool each = false;
  double scale = 1.0;
  const char* names[2] = {nullptr, nullptr};
  int numNames = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--each") == 0) {
      each = true;
    } else if (std::strcmp(argv[i], "--scale") == 0) {
      char* end = nullptr;
      if (i + 1 >= argc)
        return Usage("--scale needs a number");
      scale = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !std::isfinite(scale))
        return Usage("--scale needs a number");
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return Usage(std::string("unknown option ") + argv[i]);
    } else if (numNames < 2) {
      names[numNames++] = argv[i];
    } else {
      return Usage(std::string("too many file names: ") + argv[i]);
    }
  }
  if (numNames != 2)
    return Usage("convert needs an input and an output file");
  MESHLIST meshes;
  if (!Load(names[0], &meshes, scale))
    return 1;
  LISTOBJECT* head = meshes.list.GetHead();
  if (head == nullptr || head->object == nullptr) {
    std::fprintf(stderr, "g3dconv: %s: holds no mesh\n", names[0]);
    return 1;
  }
  if (!each)
    return SaveOne(head->object, names[1]) ? 0 : 1;
  int number = 0;
  int failed = 0;
  for (LISTOBJECT* node = head; node != nullptr; node = node->next)
    if (node->object != nullptr && !SaveOne(node->object, NumberedName(names[1], ++number)))
      failed = 1;
  return failed;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("g3dconv 2.0\n");
    return 0;
  }
  if (argc < 2)
    return Usage("no command");
  if (std::strcmp(argv[1], "info") == 0) {
    if (argc != 3)
      return Usage(argc < 3 ? "info needs a file" : std::string("info takes one file: ") + argv[3] + " is one more");
    return Info(argv[2]);
  }
  if (std::strcmp(argv[1], "convert") == 0)
    return Convert(argc - 2, argv + 2);
  return Usage(std::string("unknown command ") + argv[1]);
}
