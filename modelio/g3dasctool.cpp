// G3DASCTOOL: the ASC reader.
#include "modelio/g3dasctool.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"

namespace {

// The smallest a vertex ("Vertex 0: X:0 Y:0 Z:0") or a face line ("Face 0:
// A:0 B:0 C:0") can be, rounded down.
constexpr int64_t ASC_MIN_RECORD_BYTES = 16;

// The integer at the start of text (0 when there is none), saturated.
int ConvertInt(const char* text) {
  bool negative = *text == '-';
  if (*text == '+' || *text == '-')
    ++text;
  // Digits stop being added once value has passed INT_MAX, so a long run of digits cannot overflow
  // the long long. For 99999999999 it stops at 9999999999 after ten digits, and the last line
  // returns INT_MAX.
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (value <= INT_MAX)
      value = value * 10 + (*text - '0');
  if (negative)
    value = -value;
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

int G3DASCTOOL::ReadASCToken(FILE* file, char* buffer) {
  return ReadToken(file, buffer, G3D_TOKEN_SIZE);
}

// The match is exact and case-sensitive, and tokens passed over are gone: the search does not
// rewind. A missing keyword therefore takes the file to its end, and keywords have to be asked for
// in the order the file has them.
int G3DASCTOOL::GoToASCToken(FILE* file, const char* keyword) {
  char token[G3D_TOKEN_SIZE];
  while (ReadASCToken(file, token) >= 0)
    if (std::strcmp(token, keyword) == 0)
      return 0;
  return -1;
}

int G3DASCTOOL::GetASCNumber(FILE* file, double* value) {
  return ReadNumber(file, value);
}

int G3DASCTOOL::GetASCInt(FILE* file, int* value) {
  return ReadInt(file, value);
}

int G3DASCTOOL::GetASCName(FILE* file, char* name) {
  int ch = fileSystem.GetCh(file);
  while (ch != -1 && IsBlank(ch))
    ch = fileSystem.GetCh(file);
  if (ch == -1) {
    name[0] = '\0';
    return -1;
  }
  int length = 0;
  bool quoted = false;
  // Characters past ASC_NAME_LENGTH are dropped but still read, so the next token starts after the
  // whole name. The end of the line stops the loop even inside quotes, so an unclosed quote cannot
  // swallow the lines below.
  for (; ch != -1 && ch != '\n' && ch != '\r'; ch = fileSystem.GetCh(file)) {
    if (ch == '"')
      quoted = !quoted;
    else if (IsBlank(ch) && !quoted)
      break;
    else if (length < ASC_NAME_LENGTH)
      name[length++] = static_cast<char>(ch);
  }
  name[length] = '\0';
  return 1;
}

int G3DASCTOOL::ReadASCValue(FILE* file, const char* token, double* value) {
  // With "X:1.5" the number starts at the third character; with "X:" alone it is the next token.
  // The prefix letters are not compared here, so callers rely on the order of the values.
  if (std::strlen(token) > 2) {
    *value = ConvertNumber(token + 2);
    return 1;
  }
  return GetASCNumber(file, value) < 0 ? 0 : 1;
}

float G3DASCTOOL::ConvertMapping(double value) {
  double magnitude = std::fabs(value);
  // Exactly 1 stays 1 and gives 16711680, the far edge of the texture, while 2.25 wraps to 0.25
  // and gives 4177920. Infinity turns into NaN here, which LoadASCPolyObject refuses with its
  // finite check.
  if (magnitude > 1.0)
    magnitude -= std::floor(magnitude);
  return static_cast<float>(magnitude * 255.0 * 65536.0);
}

int G3DASCTOOL::Load(FILE* file, LINKEDLIST* list, int orientationFlag, double scaleValue) {
  orientation = orientationFlag;
  scale = scaleValue;
  for (;;) {
    // Running out of objects is the normal end of the file, hence the 1.
    if (GoToASCToken(file, "Named") < 0 || GoToASCToken(file, "object:") < 0)
      return 1;
    char name[ASC_NAME_LENGTH + 1];
    if (GetASCName(file, name) < 0) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
    // An object that is not a mesh is passed over here; its name goes to
    // the next mesh found.
    if (GoToASCToken(file, "Tri-mesh,") < 0)
      return 1;
    G3DPOLYHEDRON* mesh = NewMesh();
    if (mesh == nullptr)
      return 0;
    mesh->SetName(name);
    // The mesh is not in the list yet, so a failed read has to delete it here.
    if (!LoadASCPolyObject(file, mesh, scale)) {
      delete mesh;
      return 0;
    }
    if (!AppendMesh(list, mesh))
      return 0;
  }
}

int G3DASCTOOL::LoadASCPolyObject(FILE* file, G3DPOLYHEDRON* mesh, double scaleValue) {
  int numVertices = -1;
  int numFaces = -1;
  // The counts are checked against the bytes left before anything is allocated, so a short file
  // cannot ask for huge buffers. 8 vertices and 12 faces need at least 20 x 16 = 320 bytes. The
  // sum is made in 64 bits because two large ints would overflow.
  if (GoToASCToken(file, "Vertices:") < 0 || GetASCInt(file, &numVertices) != 1 ||
      GoToASCToken(file, "Faces:") < 0 || GetASCInt(file, &numFaces) != 1 || numVertices < 0 ||
      numFaces < 0 ||
      (static_cast<int64_t>(numVertices) + numFaces) * ASC_MIN_RECORD_BYTES > BytesLeft(file)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  float* mapping = nullptr;
  if (numVertices > 0) {
    // Holds u and v of vertex i at 2 * i and 2 * i + 1. The file gives mapping per vertex but the
    // mesh keeps it per triangle corner, so it waits here until the faces are read.
    mapping = new (std::nothrow) float[static_cast<size_t>(numVertices) * 2];
    if (mapping == nullptr) {
      errorHandler.SetError(ERROR_MEMORY);
      return 0;
    }
  }
  if (!mesh->CreateGeometryData(numVertices, numFaces)) {
    delete[] mapping;
    return 0;
  }
  // Used once the geometry exists: it frees the mapping buffer and leaves the mesh to Load, which
  // deletes it.
  auto fail = [&]() {
    delete[] mapping;
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  };

  if (GoToASCToken(file, "Vertex") < 0 || GoToASCToken(file, "list:") < 0)
    return fail();
  char current[G3D_TOKEN_SIZE] = "";
  char token[G3D_TOKEN_SIZE];
  char label[24];
  // current carries one token from round to round. A vertex without mapping has already read the
  // next "Vertex" while looking for "U:", and the search below must not read past it.
  for (int i = 0; i < numVertices; ++i) {
    while (std::strcmp(current, "Vertex") != 0)
      if (ReadASCToken(file, current) < 0)
        return fail();
    std::snprintf(label, sizeof(label), "%d:", i);
    double value[3] = {0.0, 0.0, 0.0};
    if (GoToASCToken(file, label) < 0)
      return fail();
    // With scale 2, "X:1 Y:2 Z:3" is stored as the point (2, 6, 4).
    for (double& v : value)
      if (ReadASCToken(file, token) < 0 || !ReadASCValue(file, token, &v))
        return fail();
    // The file's Z is the model's y and its Y the model's z.
    if (!StorePoint(mesh, i, value[0] * scaleValue, value[2] * scaleValue, value[1] * scaleValue))
      return fail();

    double u = 0.0;
    double v = 0.0;
    if (ReadASCToken(file, current) >= 0 && StartsWith(current, "U:")) {
      if (!ReadASCValue(file, current, &u) || ReadASCToken(file, current) < 0 ||
          !ReadASCValue(file, current, &v))
        return fail();
    }
    mapping[2 * i] = ConvertMapping(u);
    mapping[2 * i + 1] = ConvertMapping(v);
    if (!std::isfinite(mapping[2 * i]) || !std::isfinite(mapping[2 * i + 1]))
      return fail();
  }

  // After a last vertex without mapping, current may already hold the "Face" of "Face list:";
  // searching for it again would stop at a later "Face".
  if ((std::strcmp(current, "Face") != 0 && GoToASCToken(file, "Face") < 0) ||
      GoToASCToken(file, "list:") < 0)
    return fail();
  GEOMETRYDATA* data = mesh->GetGeometryData();
  for (int i = 0; i < numFaces; ++i) {
    std::snprintf(label, sizeof(label), "%d:", i);
    if (GoToASCToken(file, "Face") < 0 || GoToASCToken(file, label) < 0)
      return fail();
    G3DPOLY& poly = data->polys[i];
    for (int& corner : poly.point) {
      // "A:0", or the prefix alone with the number as the next token.
      if (ReadASCToken(file, token) < 0)
        return fail();
      const char* digits = token + 2;
      if (std::strlen(token) <= 2) {
        if (ReadASCToken(file, token) < 0)
          return fail();
        digits = token;
      }
      corner = ConvertInt(digits);
      // Checked before the corner is used as an index into mapping below. With no vertices every
      // corner fails, so the null buffer is not read.
      if (corner < 0 || corner >= numVertices)
        return fail();
    }
    poly.texU0 = mapping[2 * poly.point[0]];
    poly.texV0 = mapping[2 * poly.point[0] + 1];
    poly.texU1 = mapping[2 * poly.point[1]];
    poly.texV1 = mapping[2 * poly.point[1] + 1];
    poly.texU2 = mapping[2 * poly.point[2]];
    poly.texV2 = mapping[2 * poly.point[2] + 1];
  }
  delete[] mapping;
  return 1;
}
