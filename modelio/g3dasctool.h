// G3DASCTOOL: reads ASCII scene files (first token "Ambient"). The reader
// searches forward for keyword tokens and reads values from the tokens after
// them; every named triangle mesh becomes one mesh. Everything else in the
// file is passed over by the searches.
#pragma once

#include "modelio/g3dfiletool.h"

constexpr int ASC_NAME_LENGTH = 32; // characters kept of an object name

class G3DASCTOOL : public G3DFILETOOL {
public:
  G3DASCTOOL() = default;
  ~G3DASCTOOL() override = default;

  // 1 when the file was read to its end. Meshes appended before a failure
  // stay in the list; the mesh being read when it fails does not.
  int Load(FILE* file, LINKEDLIST* list, int orientation, double scale) override;
  int Save(FILE*, LINKEDLIST*, int, double) override { return 0; }

  // One token into buffer (G3D_TOKEN_SIZE bytes; longer tokens are cut);
  // -1 at the end of the file.
  int ReadASCToken(FILE* file, char* buffer);
  // 0 once a token equal to keyword has been read, -1 at the end of the file.
  int GoToASCToken(FILE* file, const char* keyword);
  int GetASCNumber(FILE* file, double* value);
  int GetASCInt(FILE* file, int* value);
  // The next token without its double quotes, at most ASC_NAME_LENGTH
  // characters (name holds ASC_NAME_LENGTH + 1). A quoted name goes on to
  // its closing quote, spaces included, within its line. -1 at the end of
  // the file.
  int GetASCName(FILE* file, char* name);
  int LoadASCPolyObject(FILE* file, G3DPOLYHEDRON* mesh, double scale);

private:
  // A value written either as one token with a two-character prefix
  // ("X:1.5") or as the prefix and a number token ("X: 1.5"), starting from
  // the token already read. 0 when the file ends first.
  int ReadASCValue(FILE* file, const char* token, double* value);
  // A texture coordinate: its magnitude, wrapped to its fractional part
  // above 1, in texels x 65536.
  static float ConvertMapping(double value);
};
