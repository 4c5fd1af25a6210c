// G3DASSIMPTOOL: models of today's programs (OBJ, glTF, PLY, STL, Collada,
// FBX, LightWave and the other formats the Open Asset Import Library reads),
// made into the same triangle meshes the system's own readers make. The
// library runs in a child process: a file that makes it crash or hang ends
// that process, never the program.
#pragma once

#include <string>
#include <vector>

#include "modelio/g3dfiletool.h"

class G3DASSIMPTOOL : public G3DFILETOOL {
public:
  G3DASSIMPTOOL() = default;
  ~G3DASSIMPTOOL() override = default;

  // Whether the file name ends in an extension this reader takes (case
  // ignored): the model dispatch sends such files here before its last
  // resort.
  static bool IsModelName(const char* fileName);

  // Reads the named file (the library opens it and the files it refers to
  // itself). Every mesh of every node becomes one mesh, in node order, with
  // the node's transform applied, triangulated, the first texture
  // coordinate channel as its mapping values. 1 on success; 0 with the
  // reason in GetError() and nothing appended.
  int LoadFile(const char* fileName, LINKEDLIST* list, int orientation, double scale);
  // The stream form is not used: the library needs the file's name.
  int Load(FILE*, LINKEDLIST*, int, double) override { return 0; }
  int Save(FILE*, LINKEDLIST*, int, double) override { return 0; }

  const std::string& GetError() const { return error; }
  // The texture files the model's materials name, once each, in order.
  const std::vector<std::string>& GetTextureNames() const { return textureNames; }

  // The longest an import may take before it is given up, in seconds.
  static constexpr int IMPORT_TIMEOUT_S = 120;

private:
  // Builds the meshes from what the child process sent.
  int Decode(const std::string& message, LINKEDLIST* list);

  std::string error;
  std::vector<std::string> textureNames;
};
