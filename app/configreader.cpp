// The scene configuration reader. It is not a keyword parser: each line is one
// formatted-input pattern, and a line that does not match stops only its own
// call, so the next pattern goes on from where matching stopped. Word and file
// values are read with a width limit so that no buffer is overrun.
#include "app/configreader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/globals.h"

// Reads a scene file into a SCENESETTINGS and prints what it takes, section by section. One
// overload fills the settings its caller passes, the other the shared sceneSettings. Words that
// stand for a choice go through a scratch buffer to IsYes, VideoModeOf or TextureTypeOf, while
// numbers and file names go straight into their fields. The stream's position is all that links
// one call to the next, so the calls must keep the order of the file's lines. The result is 1, or
// 0 if the file cannot be opened or its mode is unknown.
SCENESETTINGS sceneSettings;

namespace {

// One word into a SETTINGS_TEXT_SIZE buffer.
#define WORD "%127s"

// Only the exact capitals count; "yes", "Y" or an empty word gives 0.
int IsYes(const char* word) {
  return std::strcmp(word, "YES") == 0 ? 1 : 0;
}

int VideoModeOf(const char* word) {
  static const char* const names[] = {"320x200x256",   "640x400x256",   "640x480x256",
                                      "800x600x256",   "1024x768x256",  "1280x1024x256",
                                      "1600x1200x256", "1920x1080x256", "2560x1440x256"};
  // Modes are numbered from 1 in the order of the names, which leaves 0 for an unknown one:
  // "640x480x256" is at index 2 and gives 3. The limit of 9 has to follow the number of names.
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(word, names[i]) == 0)
      return i + 1;
  return 0;
}

// An unknown word does not end the reading, as an unknown mode does; it is stored as
// TEXTURE_UNKNOWN.
int TextureTypeOf(const char* word) {
  if (std::strcmp(word, "STATIC") == 0)
    return TEXTURE_STATIC;
  if (std::strcmp(word, "FLIC") == 0)
    return TEXTURE_FLIC;
  if (std::strcmp(word, "ANIM") == 0)
    return TEXTURE_ANIM;
  return TEXTURE_UNKNOWN;
}

void EndSection(FILE* f) {
  // The newline in a pattern takes any run of white space, empty lines included. That brings the
  // stream right up to the next section's name, whose pattern has no leading blank to skip any.
  std::fscanf(f, "  END\n");
  std::fscanf(f, "\n");
}

} // namespace

int ReadConfigFile(const char* fileName, SCENESETTINGS& s) {
  FILE* f = fileSystem.Open(fileName, 0);
  // A folder opens for reading here but holds no text: it is no file either.
  struct stat st = {};
  // The null test must come first, because fileno needs an open stream. A folder is closed and f
  // set to null, so both cases end in the one error path below.
  if (f != nullptr && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
    fileSystem.Close(f);
    f = nullptr;
  }
  if (f == nullptr) {
    std::printf("Can not open this file!\n");
    return 0;
  }
  // Scratch space for words that are turned into a number or flag and not kept. It must hold the
  // 127 characters of WORD and the terminator.
  char token[SETTINGS_TEXT_SIZE] = {};

  std::printf("Screen Section\n");
  std::fscanf(f, "SCREEN\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    MODE = " WORD "\n", token);
  s.videoMode = VideoModeOf(token);
  // The one value that ends the reading early. The file is closed first, and of the settings only
  // videoMode has been written by then.
  if (s.videoMode == 0) {
    std::printf("Unknown Video Mode!\n");
    fileSystem.Close(f);
    return 0;
  }
  std::printf("  Screen = %s\n", token);
  std::fscanf(f, "    DEBUG = " WORD "\n", token);
  s.debugMode = IsYes(token);
  std::printf("  Debug = %s\n", token);
  // A number is stored only if its line matches; otherwise the field keeps what it held before the
  // call.
  std::fscanf(f, "    VIEW DISTANCE = %f\n", &s.viewDistance);
  std::printf("  View Distance = %f\n", s.viewDistance);
  std::fscanf(f, "    NEAR CLIP Z = %f\n", &s.nearClipZ);
  std::printf("  Near Clip Z = %f\n", s.nearClipZ);
  std::fscanf(f, "    DEPTH CUE = " WORD "\n", token);
  s.depthCue = IsYes(token);
  std::printf("  Depth Cueing = %s\n", token);
  std::fscanf(f, "    DEPTH SCALE = %f\n", &s.depthScale);
  std::printf("  Depth Scale = %f\n", s.depthScale);
  std::fscanf(f, "    HAZE = " WORD "\n", token);
  s.haze = IsYes(token);
  std::printf("  Haze = %s\n", token);
  // File names are read directly into the settings, so each of these fields needs the same room as
  // token.
  std::fscanf(f, "    HAZE FILE = " WORD "\n", s.hazeFile);
  std::printf("  HAZE FILE = %s\n", s.hazeFile);
  std::fscanf(f, "    HAZE SCALE = %f\n", &s.hazeScale);
  std::printf("  Haze Scale = %f\n", s.hazeScale);
  EndSection(f);
  std::printf("End of Screen Section\n\n");

  std::printf("Object Section\n");
  std::fscanf(f, "OBJECT\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    FILE = " WORD "\n", s.objectFile);
  std::printf("  Object File = %s\n", s.objectFile);
  // The three numbers are stored one by one: if the second is not a number, the first is already
  // set and the other two stay as they were.
  std::fscanf(f, "    POSITION = %f %f %f\n", &s.objectPosition[0], &s.objectPosition[1],
              &s.objectPosition[2]);
  std::printf("  Position = %f %f %f\n", s.objectPosition[0], s.objectPosition[1], s.objectPosition[2]);
  std::fscanf(f, "    SCALE = %f\n", &s.objectScale);
  std::printf("  Scale = %f\n", s.objectScale);
  std::fscanf(f, "    MAX VISIBLE DISTANCE = %f\n", &s.maxVisibleDistance);
  std::printf("  Max Visible Distance = %f\n", s.maxVisibleDistance);
  std::fscanf(f, "    ROTATE = %f %f %f\n", &s.objectRotate[0], &s.objectRotate[1], &s.objectRotate[2]);
  std::printf("  Rotate = %f %f %f\n", s.objectRotate[0], s.objectRotate[1], s.objectRotate[2]);
  std::fscanf(f, "    LOAD ALL = " WORD "\n", token);
  s.loadAll = IsYes(token);
  std::printf("  Load All = %s\n", token);
  std::fscanf(f, "    CLOCKWISE = " WORD "\n", token);
  s.clockwise = IsYes(token);
  std::printf("  Clock Wise = %s\n", token);
  EndSection(f);
  std::printf("End of Object Section\n\n");

  std::printf("Material Section\n");
  std::fscanf(f, "MATERIAL\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    FILE = " WORD "\n", s.textureFile);
  std::printf("  Texture File %s\n", s.textureFile);
  std::fscanf(f, "    TYPE = " WORD "\n", token);
  s.textureType = TextureTypeOf(token);
  std::printf("  Type %s\n", token);
  std::fscanf(f, "    AMBIENT = %d %d %d\n", &s.ambient[0], &s.ambient[1], &s.ambient[2]);
  std::printf("  Ambient = %d %d %d\n", s.ambient[0], s.ambient[1], s.ambient[2]);
  std::fscanf(f, "    MAP TEXTURE = " WORD "\n", token);
  s.mapTexture = IsYes(token);
  std::printf("  Map Texture = %s\n", token);
  // The corners' coordinates lie in pairs in one array, u before v: corner 0 at 0 and 1, corner 1
  // at 2 and 3, corner 2 at 4 and 5.
  std::fscanf(f, "    U0 V0 = %f %f\n", &s.texCoords[0], &s.texCoords[1]);
  std::printf("U0 = %f  V0 = %f\n", s.texCoords[0], s.texCoords[1]);
  std::fscanf(f, "    U1 V1 = %f %f\n", &s.texCoords[2], &s.texCoords[3]);
  std::printf("U1 = %f  V1 = %f\n", s.texCoords[2], s.texCoords[3]);
  std::fscanf(f, "    U2 V2 = %f %f\n", &s.texCoords[4], &s.texCoords[5]);
  std::printf("U2 = %f  V2 = %f\n", s.texCoords[4], s.texCoords[5]);
  std::fscanf(f, "    TRANSPARENT = " WORD "\n", token);
  s.transparent = IsYes(token);
  std::printf("  Transparent = %s\n", token);
  EndSection(f);
  std::printf("End of Material Section\n\n");

  std::printf("Light Section\n");
  std::fscanf(f, "LIGHT\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    FILE = " WORD "\n", s.shadeTableFile);
  std::printf("  Shade Table File = %s\n", s.shadeTableFile);
  std::fscanf(f, "    POSITION = %f %f %f\n", &s.lightPosition[0], &s.lightPosition[1], &s.lightPosition[2]);
  std::printf("  Position = %f %f %f\n", s.lightPosition[0], s.lightPosition[1], s.lightPosition[2]);
  std::fscanf(f, "    FOLLOW CAMERA = " WORD "\n", token);
  s.followCamera = IsYes(token);
  std::printf("  FOLLOW CAMERA = %s\n", token);
  std::fscanf(f, "    MAX INTENSITY = %f\n", &s.maxIntensity);
  std::printf("  Max Intensity = %f\n", s.maxIntensity);
  std::fscanf(f, "    MIN INTENSITY = %f\n", &s.minIntensity);
  std::printf("  Min Intensity = %f\n", s.minIntensity);
  EndSection(f);
  std::printf("End of Light Section\n\n");

  std::printf("Camera Section\n");
  std::fscanf(f, "CAMERA\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    POSITION = %f %f %f\n", &s.cameraPosition[0], &s.cameraPosition[1],
              &s.cameraPosition[2]);
  std::printf("  Position = %f %f %f\n", s.cameraPosition[0], s.cameraPosition[1], s.cameraPosition[2]);
  std::fscanf(f, "    ANGLE = %f %f %f\n", &s.cameraAngle[0], &s.cameraAngle[1], &s.cameraAngle[2]);
  std::printf("  Angle = %f %f %f\n", s.cameraAngle[0], s.cameraAngle[1], s.cameraAngle[2]);
  EndSection(f);
  std::printf("End of Camera Section\n\n");

  std::printf("Background Section\n");
  std::fscanf(f, "BACKGROUND\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    FILE = " WORD "\n", s.backgroundFile);
  // Only the exact word NULL means no background; other text is taken as a file name.
  s.hasBackground = std::strcmp(s.backgroundFile, "NULL") == 0 ? 0 : 1;
  std::printf("  Background File Name = %s\n", s.backgroundFile);
  std::fscanf(f, "    COLOR = %d %d %d\n", &s.backgroundColor[0], &s.backgroundColor[1],
              &s.backgroundColor[2]);
  std::printf("  Color = %d %d %d\n", s.backgroundColor[0], s.backgroundColor[1], s.backgroundColor[2]);
  EndSection(f);
  std::printf("End of Background Section\n\n");

  std::printf("Color Blending Section\n");
  std::fscanf(f, "COLOR BLENDING\n");
  std::fscanf(f, "  BEGIN\n");
  std::fscanf(f, "    FILE = " WORD "\n", s.blendFile);
  std::printf("  Blend File Name = %s\n", s.blendFile);
  // This section is the last, so no blank line is read after its END and EndSection is not used.
  std::fscanf(f, "  END\n");
  std::printf("End of Color Blending Section\n\n");

  fileSystem.Close(f);
  return 1;
}

int ReadConfigFile(const char* fileName) {
  return ReadConfigFile(fileName, sceneSettings);
}
