// G3DFILETOOL: the text scanning shared by the ASC, GEO and GEM readers and
// the mesh hand-over shared by all of them.
#include "modelio/g3dfiletool.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/linkedlist.h"

namespace {

// The next character that is not white space, or -1.
int SkipBlanks(FILE* file) {
  int ch = fileSystem.GetCh(file);
  while (ch != -1 && G3DFILETOOL::IsBlank(ch))
    ch = fileSystem.GetCh(file);
  return ch;
}

// Steps back one byte from the current position. Callers do this only after a real character: at
// the end of the file nothing was consumed, and the step would bring back the last character a
// second time.
void Unread(FILE* file) {
  fileSystem.Seek(file, -1, 1);
}

bool IsDigit(int ch) {
  return ch >= '0' && ch <= '9';
}

} // namespace

int G3DFILETOOL::ReadToken(FILE* file, char* buffer, int size) {
  int length = 0;
  int ch = SkipBlanks(file);
  while (ch != -1 && !IsBlank(ch)) {
    // Characters past the buffer are still consumed, so the next read starts after the whole
    // token. The blank that ends it is consumed too, unlike in ReadInt.
    if (length < size - 1)
      buffer[length++] = static_cast<char>(ch);
    ch = fileSystem.GetCh(file);
  }
  if (size > 0)
    buffer[length] = '\0';
  return length > 0 ? 1 : -1;
}

int G3DFILETOOL::ReadInt(FILE* file, int* value) {
  int ch = SkipBlanks(file);
  if (ch == -1)
    return -1;
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = ch == '-';
    ch = fileSystem.GetCh(file);
  }
  // A sign already taken is not put back; only the character after it is. The caller's value stays
  // untouched.
  if (!IsDigit(ch)) {
    if (ch != -1)
      Unread(file);
    return 0;
  }
  long long number = 0;
  while (IsDigit(ch)) {
    // Digits stop being added once the number passes INT_MAX, which keeps it far inside long long,
    // but they are still consumed. 99999999999 stops at 9999999999 and is then clamped to
    // 2147483647.
    if (number <= INT_MAX)
      number = number * 10 + (ch - '0');
    ch = fileSystem.GetCh(file);
  }
  if (ch != -1)
    Unread(file);
  // Negating before clamping lets -2147483648 through exactly, as its magnitude is one more than
  // INT_MAX.
  if (negative)
    number = -number;
  if (number > INT_MAX)
    number = INT_MAX;
  if (number < INT_MIN)
    number = INT_MIN;
  *value = static_cast<int>(number);
  return 1;
}

int G3DFILETOOL::ReadNumber(FILE* file, double* value) {
  char token[G3D_TOKEN_SIZE];
  if (ReadToken(file, token, sizeof(token)) < 0)
    return -1;
  *value = ConvertNumber(token);
  return 1;
}

// Text after the prefix is ignored: "0x10" gives 0 because the scan stops at the x, and "nan"
// gives 0 because it has no digit.
double G3DFILETOOL::ConvertNumber(const char* text) {
  // Find the longest prefix of the form [sign] digits [. digits] [e [sign]
  // digits], then let the library convert exactly that.
  const char* p = text;
  if (*p == '+' || *p == '-')
    ++p;
  const char* digitsStart = p;
  while (IsDigit(*p))
    ++p;
  bool anyDigit = p > digitsStart;
  if (*p == '.') {
    const char* fraction = ++p;
    while (IsDigit(*p))
      ++p;
    anyDigit = anyDigit || p > fraction;
  }
  if (!anyDigit)
    return 0.0;
  // The exponent counts only when a digit follows, so "2e" and "2e+" both give 2.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-')
      ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q))
        ++q;
      p = q;
    }
  }
  char number[G3D_TOKEN_SIZE];
  size_t length = static_cast<size_t>(p - text);
  if (length >= sizeof(number))
    length = sizeof(number) - 1;
  std::memcpy(number, text, length);
  number[length] = '\0';
  return std::strtod(number, nullptr);
}

int64_t G3DFILETOOL::BytesLeft(FILE* file) {
  int64_t position = fileSystem.GetPos(file);
  int64_t size = fileSystem.GetSize(file);
  if (position < 0 || size < position)
    return 0;
  return size - position;
}

int G3DFILETOOL::StorePoint(G3DPOLYHEDRON* mesh, int index, double x, double y, double z) {
  float fx = static_cast<float>(x);
  float fy = static_cast<float>(y);
  float fz = static_cast<float>(z);
  // The test comes after the narrowing: 1e39 is finite as a double but beyond the float range. The
  // index is not checked, so the points must exist already.
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fz)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  FLPVECTOR& point = mesh->GetGeometryData()->localPoints[index];
  point.x = fx;
  point.y = fy;
  point.z = fz;
  return 1;
}

G3DPOLYHEDRON* G3DFILETOOL::NewMesh() {
  G3DPOLYHEDRON* mesh = new (std::nothrow) G3DPOLYHEDRON;
  if (mesh == nullptr)
    errorHandler.SetError(ERROR_MEMORY);
  return mesh;
}

// Takes ownership of the mesh: after either result the caller must not delete it. Load must have
// set orientation before this.
int G3DFILETOOL::AppendMesh(LINKEDLIST* list, G3DPOLYHEDRON* mesh) {
  mesh->SetFlipNormals(orientation);
  if (list == nullptr || !list->AddObject(mesh)) {
    errorHandler.SetError(ERROR_MEMORY);
    delete mesh;
    return 0;
  }
  return 1;
}
