// A small scene for whole runs of the program, written once per test process
// into a folder of its own: a palette, the shade, haze and blend tables made
// from it, a checkered texture, a sky picture, an animation of five plain
// frames, a table file that is not one, a grid of 800 triangles, rows of
// squares as separate meshes, and the cube and wall models of tests/data/app; and the configuration text
// naming them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/support/testsupport.h"

namespace scenefiles {

// Ramps from black for the lit colours, so that shading shows as gradients:
// 0 to 63 red, 64 to 127 sky blue, 128 to 191 grey; 192 to 255 a 4 x 4 x 4
// colour cube (index 192 + 16 r + 4 g + b, each step 85).
inline void MakePalette(RGBPALETTE& palette) {
  uint8_t* e = palette.GetEntry();
  for (int i = 0; i < 64; ++i) {
    const int k = i * 255 / 63;
    const uint8_t red[3] = {static_cast<uint8_t>(k), 0, 0};
    const uint8_t sky[3] = {static_cast<uint8_t>(k * 2 / 5), static_cast<uint8_t>(k * 7 / 10),
                            static_cast<uint8_t>(k)};
    const uint8_t grey[3] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k), static_cast<uint8_t>(k)};
    const uint8_t cube[3] = {static_cast<uint8_t>(85 * (i / 16)), static_cast<uint8_t>(85 * (i / 4 % 4)),
                             static_cast<uint8_t>(85 * (i % 4))};
    for (int c = 0; c < 3; ++c) {
      e[3 * i + c] = red[c];
      e[3 * (64 + i) + c] = sky[c];
      e[3 * (128 + i) + c] = grey[c];
      e[3 * (192 + i) + c] = cube[c];
    }
  }
}

// Texture colours: bright red and bright sky blue.
constexpr int RED = 63;
constexpr int SKY = 127;

// The plain colour of frame f of the animation: red, green, blue, yellow, white.
inline int FrameColor(int f) {
  constexpr int colours[5] = {RED, 192 + 12, 192 + 3, 192 + 60, 255};
  return colours[f];
}
constexpr int ANIMATION_FRAMES = 5;

// A GEO model: an n x n grid of squares of the given side, facing the camera
// like wall.geo (two triangles a square).
inline std::string GridGeo(int n, float side) {
  std::string text = "3DG1\n" + std::to_string((n + 1) * (n + 1)) + "\n";
  const float start = -side * static_cast<float>(n) / 2;
  char line[96];
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      std::snprintf(line, sizeof line, "%g %g 0\n", static_cast<double>(start + side * static_cast<float>(x)),
                    static_cast<double>(start + side * static_cast<float>(y)));
      text += line;
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int p00 = y * (n + 1) + x, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
      std::snprintf(line, sizeof line, "4 %d %d %d %d 15\n", p01, p11, p10, p00);
      text += line;
    }
  return text;
}

// An ASC model of count squares of side 80 in a row, 110 apart, facing the
// camera like wall.geo, each a mesh of its own. ASC files keep the model's y
// in their Z.
inline std::string SquaresAsc(int count) {
  std::string text = "Ambient light color: Red=0.1 Green=0.1 Blue=0.1\n";
  const float corners[4][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
  char line[128];
  for (int m = 0; m < count; ++m) {
    const float x = -110.0f + 110.0f * static_cast<float>(m);
    text += "\nNamed object: \"Square" + std::to_string(m) +
            "\"\nTri-mesh, Vertices: 4     Faces: 2\nVertex list:\n";
    for (int v = 0; v < 4; ++v) {
      std::snprintf(line, sizeof line, "Vertex %d:  X:%g     Y:0     Z:%g\n", v,
                    static_cast<double>(x + corners[v][0]), static_cast<double>(corners[v][1]));
      text += line;
    }
    text += "Face list:\nFace 0:    A:3 B:1 C:2 AB:1 BC:1 CA:0\nSmoothing:  1\n"
            "Face 1:    A:3 B:0 C:1 AB:1 BC:1 CA:0\nSmoothing:  1\n";
  }
  return text;
}

inline void SavePicture(const std::string& path, int width, int height, int (*pixel)(int, int),
                        RGBPALETTE& palette) {
  IMAGE picture(IMAGE_TOP_DOWN);
  picture.Create(IMAGE_FORMAT_8BIT, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetOffset(x, y)[0] = static_cast<uint8_t>(pixel(x, y));
  ASSERT_EQ(grafix.SaveImage(path.c_str(), &picture, IMAGEFILE_BMP, 0, 0, width, height, &palette), 1)
      << path;
}

inline std::string Animation(RGBPALETTE& palette) {
  using namespace testsupport;
  std::vector<Bytes> frames;
  for (int f = 0; f < ANIMATION_FRAMES; ++f) {
    std::vector<Bytes> chunks;
    if (f == 0) {
      // One packet: skip 0, count 0 (all 256 colours).
      Bytes colours(4 + 768, 0);
      colours[0] = 1;
      for (int i = 0; i < 768; ++i)
        colours[4 + static_cast<size_t>(i)] = palette.GetEntry()[i];
      chunks.push_back(Chunk(FLIC_CHUNK_COLOR_8BIT, colours));
    }
    chunks.push_back(Chunk(FLIC_CHUNK_RAW, Bytes(16 * 16, static_cast<uint8_t>(FrameColor(f)))));
    frames.push_back(Frame(chunks));
  }
  return AsString(Flic(FLIC_TYPE_FLC, ANIMATION_FRAMES, 16, 16, 5, frames));
}

inline void WriteTables(const std::string& dir, RGBPALETTE& palette) {
  COLORTABLE shade, haze, blend;
  shade.CopyPalette(&palette);
  haze.CopyPalette(&palette);
  blend.CopyPalette(&palette);
  ASSERT_EQ(shade.CreateShadeTable(32, 5, 100), 1);
  RGBCOLOR hazeColour;
  hazeColour.red = 30;
  hazeColour.green = 20;
  hazeColour.blue = 70;
  ASSERT_EQ(haze.CreateHazeTable(hazeColour, 16), 1);
  ASSERT_EQ(blend.CreateBlendTable(10, 0.0f, 90.0f), 1);
  ASSERT_EQ(shade.Save((dir + "/shade.tab").c_str()), 1);
  ASSERT_EQ(haze.Save((dir + "/haze.tab").c_str()), 1);
  ASSERT_EQ(blend.Save((dir + "/blend.tab").c_str()), 1);
}

inline std::string Build() {
  const std::string dir = testsupport::FreshDir("scene");
  RGBPALETTE palette;
  MakePalette(palette);
  WriteTables(dir, palette);
  // 4 x 4 cells of red and of sky blue; a grey sky, darkest at the top.
  SavePicture(
      dir + "/checker.bmp", 16, 16, [](int x, int y) { return (x / 4 + y / 4) % 2 ? RED : SKY; }, palette);
  SavePicture(
      dir + "/sky.bmp", 32, 20, [](int, int y) { return 128 + 3 * y; }, palette);
  testsupport::WriteFile(dir + "/frames.flc", Animation(palette));
  testsupport::WriteFile(dir + "/broken.tab", "not a colour table\n");
  testsupport::WriteFile(dir + "/grid.geo", GridGeo(20, 20.0f));
  testsupport::WriteFile(dir + "/finegrid.geo", GridGeo(96, 3.6f));
  testsupport::WriteFile(dir + "/squares3.asc", SquaresAsc(3));
  testsupport::WriteFile(dir + "/squares1.asc", SquaresAsc(1));
  for (const char* model : {"cube.geo", "wall.geo"})
    testsupport::WriteFile(dir + "/" + model,
                           testsupport::ReadFile(std::string(CORV_TEST_DATA_DIR) + "/app/" + model));
  return dir;
}

// The scene folder, made on first use.
inline const std::string& Dir() {
  static const std::string dir = Build();
  return dir;
}

// The configuration's settings as the file spells them.
struct SCENE {
  std::string mode = "320x200x256";
  std::string viewDistance = "250.0";
  std::string haze = "NO";
  std::string hazeFile = "haze.tab";
  std::string object = "cube.geo";
  std::string position = "0.0 0.0 300.0";
  std::string rotate = "0.0 0.0 0.0";
  std::string loadAll = "YES";
  std::string clockwise = "NO";
  std::string texture = "checker.bmp";
  std::string type = "STATIC";
  std::string mapTexture = "YES";
  std::string transparent = "NO";
  std::string shade = "shade.tab";
  std::string light = "0.0 150.0 0.0";
  std::string follow = "NO";
  std::string minIntensity = "4.0";
  std::string camera = "0.0 0.0 0.0";
  std::string angle = "0.0 0.0 0.0";
  std::string background = "NULL";
  std::string blend = "blend.tab";
};

inline std::string ConfigText(const SCENE& s) {
  return "SCREEN\n  BEGIN\n    MODE = " + s.mode + "\n    DEBUG = NO\n    VIEW DISTANCE = " + s.viewDistance +
         "\n    NEAR CLIP Z = 10.0\n    DEPTH CUE = NO\n    DEPTH SCALE = 500.0\n    HAZE = " + s.haze +
         "\n    HAZE FILE = " + s.hazeFile +
         "\n    HAZE SCALE = 400.0\n  END\n\n"
         "OBJECT\n  BEGIN\n    FILE = " +
         s.object + "\n    POSITION = " + s.position +
         "\n    SCALE = 1.0\n    MAX VISIBLE DISTANCE = 5000.0\n    ROTATE = " + s.rotate +
         "\n    LOAD ALL = " + s.loadAll + "\n    CLOCKWISE = " + s.clockwise +
         "\n  END\n\n"
         "MATERIAL\n  BEGIN\n    FILE = " +
         s.texture + "\n    TYPE = " + s.type +
         "\n    AMBIENT = 40 40 40\n    MAP TEXTURE = " + s.mapTexture +
         "\n    U0 V0 = 0.0 0.0\n    U1 V1 = 1.0 0.0\n    U2 V2 = 1.0 1.0\n    TRANSPARENT = " +
         s.transparent +
         "\n  END\n\n"
         "LIGHT\n  BEGIN\n    FILE = " +
         s.shade + "\n    POSITION = " + s.light + "\n    FOLLOW CAMERA = " + s.follow +
         "\n    MAX INTENSITY = 31.0\n    MIN INTENSITY = " + s.minIntensity +
         "\n  END\n\n"
         "CAMERA\n  BEGIN\n    POSITION = " +
         s.camera + "\n    ANGLE = " + s.angle +
         "\n  END\n\n"
         "BACKGROUND\n  BEGIN\n    FILE = " +
         s.background +
         "\n    COLOR = 0 0 32\n  END\n\n"
         "COLOR BLENDING\n  BEGIN\n    FILE = " +
         s.blend + "\n  END\n";
}

// Writes the configuration into the scene folder as NAME.cfg; its file name.
inline std::string WriteConfig(const SCENE& s, const std::string& name) {
  testsupport::WriteFile(Dir() + "/" + name + ".cfg", ConfigText(s));
  return name + ".cfg";
}

} // namespace scenefiles
