// G3DFILETOOL: the base of the model readers and the GEO writer. Besides the
// orientation and scale every reader applies, it holds the bounded text
// scanning the text formats share: tokens longer than the buffer are cut,
// numbers are read without ever trusting the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/myobject.h"

class G3DPOLYHEDRON;
class LINKEDLIST;

constexpr int G3D_TOKEN_SIZE = 128; // token buffers, terminator included

class G3DFILETOOL : public MYOBJECT {
public:
  G3DFILETOOL() = default;
  G3DFILETOOL(const G3DFILETOOL&) = delete;
  G3DFILETOOL& operator=(const G3DFILETOOL&) = delete;
  ~G3DFILETOOL() override = default;

  // Appends the file's meshes to the list; 1 on success, 0 on failure.
  virtual int Load(FILE* file, LINKEDLIST* list, int orientation, double scale) = 0;
  virtual int Save(FILE* file, LINKEDLIST* list, int orientation, double scale) = 0;

  // Reads one white-space separated token into buffer (size bytes, at least
  // 1); the part of a longer token that does not fit is read and dropped.
  // 1 when a token was read, -1 at the end of the file (buffer empty).
  static int ReadToken(FILE* file, char* buffer, int size);
  // A decimal integer after white space, as formatted input reads one: the
  // character that ends it stays unread. 1 when read (values beyond the int
  // range saturate), 0 when the next character cannot start a number (it
  // stays unread), -1 at the end of the file.
  static int ReadInt(FILE* file, int* value);
  // One token converted as a decimal number (0 when it is none). 1, or -1 at
  // the end of the file.
  static int ReadNumber(FILE* file, double* value);
  // The leading decimal number of text, 0 when there is none. Only plain
  // decimal forms count: no hexadecimal, infinity or NaN spellings.
  static double ConvertNumber(const char* text);
  // Bytes between the position and the end of the file (0 if unknown).
  static int64_t BytesLeft(FILE* file);
  static bool IsBlank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
  }

protected:
  // Stores the scaled point; 0 when a coordinate is not a finite float.
  static int StorePoint(G3DPOLYHEDRON* mesh, int index, double x, double y, double z);
  // A new empty mesh, or null (error code 2) when memory runs out.
  static G3DPOLYHEDRON* NewMesh();
  // Gives the mesh the orientation and appends it; on failure the mesh is
  // deleted and 0 returned.
  int AppendMesh(LINKEDLIST* list, G3DPOLYHEDRON* mesh);

  int32_t orientation = 0; // copied into flipNormals of every mesh made
  double scale = 1.0;      // applied to every coordinate read
};
