// g3dconv: reports what a model file holds and converts it to GEO or 3DS,
// through the same detection and readers the renderer uses (the system's
// four formats, then the importer's), saying what the target cannot hold.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modelio/g3dassimptool.h"
#include "modelio/g3dmeshedit.h"
#include "platform/filereason.h"
#include "platform/globals.h"
#include "platform/version.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"

namespace {

// Prints a report on a model file or converts one, as the first argument says. Both commands load
// into a MESHLIST, which owns the objects until the command returns; the list that SaveOne builds
// just borrows one. Convert settles its options and the target format before reading, edits the
// loaded list in the order merge, centre, fit, and then saves the whole list, its first object, or
// one object per file. Load, SaveList and SaveOne return 1 for success, while Info and Convert
// return exit statuses, so the meaning of 0 changes between the two layers.
const char* const USAGE =
    "usage: g3dconv info FILE\n"
    "       g3dconv convert [--each] [--merge] [--center] [--fit SIZE] [--scale S] IN OUT\n"
    "       g3dconv --help | --version\n"
    "\n"
    "Model files in 3DS, ASC, GEO or GEM form are recognised by their first bytes;\n"
    "OBJ, glTF (.gltf, .glb), PLY, STL, Collada (.dae), FBX, LightWave and the\n"
    "other formats of the model importer by their extension.\n"
    "\n"
    "  info     prints the format and, for every object, its name, point and\n"
    "           triangle counts, bounding box and whether it is texture mapped,\n"
    "           and the texture files an imported model names\n"
    "  convert  writes IN as OUT, a GEO or 3DS file by OUT's extension. A GEO\n"
    "           file holds the first object and no mapping values; a 3DS file\n"
    "           every object with its mapping values. With --each, every object\n"
    "           to a file of its own, OUT with -1, -2, ... before its extension.\n"
    "           --merge joins all objects into one (so the model turns as one),\n"
    "           --center moves the origin to the centre of the box, --fit SIZE\n"
    "           scales the largest extent to SIZE, --scale multiplies every\n"
    "           coordinate read. What OUT cannot hold is said on standard error.\n"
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
  // Clearing here also covers the early returns of Info and Convert. A bare LINKEDLIST, such as
  // the one in SaveOne, must not be cleared this way, as its object belongs to a MESHLIST.
  ~MESHLIST() { list.ClearAllNode(); }
};

// The importer's extension in capitals ("OBJ"), for a file the system's
// detection leaves to it.
std::string ImportedFormat(const char* name) {
  std::string extension = std::strrchr(name, '.') != nullptr ? std::strrchr(name, '.') + 1 : "";
  for (char& c : extension)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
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
  // An object without points has no first point to start the box from, so the box is left out. low
  // and high begin at point 0 and widen: (1, 5, 0) and (3, 2, 0) give (1, 2, 0) to (3, 5, 0). fmin
  // and fmax pass over a NaN when the other value is a number.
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
  std::printf(", %s\n", G3DMESHEDIT::IsMapped(data) ? "mapped" : "not mapped");
}

int Info(const char* name) {
  // Stays unknown when the file cannot be opened, which leaves it to Load below to report the
  // reason.
  int type = G3D_FILE_UNKNOWN;
  if (FILE* file = fileSystem.Open(name, FILE_BINARY)) {
    type = G3DSYSTEM::Get3DFileType(file);
    fileSystem.Close(file);
  }
  MESHLIST meshes;
  std::string format = FormatName(type);
  std::vector<std::string> textures;
  // A GEM verdict is not final: when the importer knows the name, the file goes to it. The
  // importer is called directly, not through Load, because its own error text and texture names
  // are wanted.
  if (type == G3D_FILE_GEM && G3DASSIMPTOOL::IsModelName(name)) {
    G3DASSIMPTOOL importer;
    if (!importer.LoadFile(name, &meshes.list, 0, 1.0)) {
      std::fprintf(stderr, "g3dconv: %s: %s\n", name, importer.GetError().c_str());
      return 1;
    }
    format = ImportedFormat(name) + " (through the model importer)";
    textures = importer.GetTextureNames();
  } else if (!Load(name, &meshes, 1.0)) {
    return 1;
  }
  int count = 0;
  for (LISTOBJECT* node = meshes.list.GetHead(); node != nullptr; node = node->next)
    ++count;
  std::printf("file: %s\nformat: %s\nobjects: %d\n", name, format.c_str(), count);
  int number = 0;
  for (LISTOBJECT* node = meshes.list.GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      PrintObject(++number, node->object);
  if (!textures.empty()) {
    std::printf("textures:");
    for (size_t i = 0; i < textures.size(); ++i)
      std::printf("%s %s", i == 0 ? "" : ",", textures[i].c_str());
    std::printf("\n");
  }
  return 0;
}

// OUT with -n before its extension: "out.geo" -> "out-2.geo".
std::string NumberedName(const std::string& name, int number) {
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  // The dot must lie in the last part of the path and not open it: "models.v2/ship" gives
  // "models.v2/ship-1" and "dir/.geo" gives "dir/.geo-1". Without a slash, npos + 1 wraps to 0, so
  // the last test also catches a bare ".geo".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

// The target format by OUT's extension, or G3D_FILE_UNKNOWN.
int TargetFormat(const std::string& name) {
  // A dot in a folder name starts no extension, so "out.3ds/ship" is unknown. Case is ignored:
  // "SHIP.GEO" is a GEO file.
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return G3D_FILE_UNKNOWN;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "geo" ? G3D_FILE_GEO : extension == "3ds" ? G3D_FILE_3DS : G3D_FILE_UNKNOWN;
}

bool HasGeometry(G3DOBJECT* object) {
  if (object == nullptr || object->GetType() != G3D_OBJECT_POLYHEDRON)
    return false;
  const GEOMETRYDATA* data = static_cast<G3DPOLYHEDRON*>(object)->GetGeometryData();
  return data->numPoints > 0 && data->numPolys > 0;
}

// Writes the objects of the list (GEO: the first of them) as name.
int SaveList(LINKEDLIST* objects, const std::string& name, int format) {
  const char* formatName = format == G3D_FILE_GEO ? "GEO" : "3DS";
  // The whole list is checked before writing starts, so a single object without points or
  // triangles refuses the file. The check also guarantees that the head's object, named in the
  // message at the end, is not null.
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next)
    if (!HasGeometry(node->object)) {
      std::fprintf(stderr, "g3dconv: \"%s\": a %s file needs points and triangles; %s not written\n",
                   node->object != nullptr ? node->object->GetName() : "", formatName, name.c_str());
      return 0;
    }
  if (!G3DSYSTEM::Save3DFile(name.c_str(), objects, 0, 1.0, format)) {
    // With no system error on record, a failed 3DS write is put down to the format's limits;
    // otherwise the system's reason is printed.
    if (format == G3D_FILE_3DS && FILESYSTEM::GetReason() == 0)
      std::fprintf(stderr,
                   "g3dconv: %s: cannot be written (a 3DS object holds at most 65535 points and faces; "
                   "--each or a smaller model may help)\n",
                   name.c_str());
    else
      std::fprintf(stderr, "g3dconv: %s: cannot be written%s\n", name.c_str(),
                   FILESYSTEM::GetReasonText().c_str());
    return 0;
  }
  std::printf("wrote %s (\"%s\"", name.c_str(), objects->GetHead()->object->GetName());
  // Starts at -1 because the head is already named: three objects print "and 2 more".
  int more = -1;
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next)
    ++more;
  if (more > 0)
    std::printf(" and %d more", more);
  std::printf(")\n");
  return 1;
}

int SaveOne(G3DOBJECT* object, const std::string& name, int format) {
  LINKEDLIST single; // carries the object without owning it
  if (!single.AddObject(object)) {
    std::fprintf(stderr, "g3dconv: %s: cannot be written\n", name.c_str());
    return 0;
  }
  return SaveList(&single, name, format);
}

bool Number(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // Refuses text without a number ("abc" or ""), text after one ("2x") and values that are not
  // finite ("inf", "nan", or "1e999", which overflows). *value is overwritten even then, so a
  // caller must give up on failure.
  return end != text && *end == '\0' && std::isfinite(*value);
}

int Convert(int argc, char** argv) {
  bool each = false, merge = false, center = false;
  // A fit of 0 stands for "--fit not given", which works because the option itself refuses 0 and
  // below.
  double scale = 1.0, fit = 0.0;
  const char* names[2] = {nullptr, nullptr};
  int numNames = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--each") == 0) {
      each = true;
    } else if (std::strcmp(argv[i], "--merge") == 0) {
      merge = true;
    } else if (std::strcmp(argv[i], "--center") == 0) {
      center = true;
    } else if (std::strcmp(argv[i], "--scale") == 0) {
      if (i + 1 >= argc || !Number(argv[++i], &scale))
        return Usage("--scale needs a number");
    } else if (std::strcmp(argv[i], "--fit") == 0) {
      if (i + 1 >= argc || !Number(argv[++i], &fit) || fit <= 0)
        return Usage("--fit needs a size above 0");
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
  if (each && merge)
    return Usage("--each and --merge do not go together");
  // Settled before the model is read, so a wrong extension costs no loading.
  const int format = TargetFormat(names[1]);
  if (format == G3D_FILE_UNKNOWN) {
    std::fprintf(stderr, "g3dconv: %s: writes GEO (.geo) or 3DS (.3ds) files only\n", names[1]);
    return 2;
  }
  MESHLIST meshes;
  if (!Load(names[0], &meshes, scale))
    return 1;
  LISTOBJECT* head = meshes.list.GetHead();
  if (head == nullptr || head->object == nullptr) {
    std::fprintf(stderr, "g3dconv: %s: holds no mesh\n", names[0]);
    return 1;
  }
  // Both values describe the model as read, before any merge: the count decides whether there is
  // anything to join, and mapped feeds the warning about GEO further down.
  int objects = 0;
  bool mapped = false;
  for (LISTOBJECT* node = head; node != nullptr; node = node->next) {
    ++objects;
    if (node->object != nullptr && node->object->GetType() == G3D_OBJECT_POLYHEDRON)
      mapped = mapped || G3DMESHEDIT::IsMapped(static_cast<G3DPOLYHEDRON*>(node->object));
  }
  if (merge && objects > 1 && !G3DMESHEDIT::Merge(&meshes.list)) {
    std::fprintf(stderr, "g3dconv: %s: too large to join into one object\n", names[0]);
    return 1;
  }
  if (center)
    G3DMESHEDIT::Center(&meshes.list);
  if (fit > 0)
    G3DMESHEDIT::Fit(&meshes.list, fit);
  // Merge may have changed the nodes, so the head is read again instead of trusting the earlier
  // pointer.
  head = meshes.list.GetHead();
  // What the target cannot hold, said before it is written.
  if (format == G3D_FILE_GEO && mapped)
    std::fprintf(stderr, "g3dconv: GEO has no mapping values: mapping dropped\n");
  // head->next looks at the list as it is now, so a merged model gets no warning. For three
  // separate objects, objects - 1 reports 2 dropped.
  if (format == G3D_FILE_GEO && !each && head->next != nullptr)
    std::fprintf(stderr,
                 "g3dconv: GEO holds one object: only \"%s\" written, %d dropped "
                 "(--merge joins them, --each writes each)\n",
                 head->object->GetName(), objects - 1);
  // For GEO just the first object is passed on, so an empty object further down, which would not
  // be written anyway, cannot make SaveList refuse the file. The savers' 1 for success is turned
  // into exit status 0 here.
  if (!each)
    return (format == G3D_FILE_GEO ? SaveOne(head->object, names[1], format)
                                   : SaveList(&meshes.list, names[1], format))
               ? 0
               : 1;
  int number = 0;
  int failed = 0;
  // A failed object does not stop the rest, and it still uses up its number, so the numbers in the
  // file names follow the order of the list. Nodes without an object are passed over and get no
  // number.
  for (LISTOBJECT* node = head; node != nullptr; node = node->next)
    if (node->object != nullptr && !SaveOne(node->object, NumberedName(names[1], ++number), format))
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
    std::printf("g3dconv %s\n", CORV_VERSION);
    return 0;
  }
  if (argc < 2)
    return Usage("no command");
  if (std::strcmp(argv[1], "info") == 0) {
    if (argc != 3)
      return Usage(argc < 3 ? "info needs a file"
                            : std::string("info takes one file: ") + argv[3] + " is one more");
    return Info(argv[2]);
  }
  // Convert gets just the arguments after the command, so it reads them from index 0.
  if (std::strcmp(argv[1], "convert") == 0)
    return Convert(argc - 2, argv + 2);
  return Usage(std::string("unknown command ") + argv[1]);
}
