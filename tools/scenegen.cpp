// scenegen: writes the sample scene's own material: its palette, a tiled
// texture and a night-sky background as pictures, and a torus as an ASC model
// with texture mapping. Everything is computed, so the same command always
// writes the same bytes. `scenegen scene` makes a whole scene folder from a
// model and a picture of the user's own.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicwriter.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "platform/version.h"
#include "tools/progressbar.h"
#include "tools/scenemaker.h"

namespace {

const char* const kUsage =
    "Usage: scenegen COMMAND [ARGUMENTS] -o FILE\n"
    "Writes the material of the sample scene.\n\n"
    "Commands:\n"
    "  palette                       the scene palette as a JASC palette file: eight\n"
    "                                ramps of 32 shades, dark to full colour\n"
    "  texture                       a 256 x 256 picture of bevelled tiles in the\n"
    "                                scene palette (BMP, PCX or GIF by the extension)\n"
    "  background                    a 320 x 200 night sky with stars in a palette of\n"
    "                                its own (BMP, PCX or GIF by the extension)\n"
    "  torus R r SEGMENTS SIDES      a torus of ring radius R and tube radius r as an\n"
    "                                ASC model, the texture wrapped once around it\n"
    "  terrain SIZE CELLS HEIGHT     rolling hills SIZE across on a grid of CELLS x\n"
    "                                CELLS squares, at most HEIGHT high, as an ASC\n"
    "                                model with the texture laid once over it\n"
    "  flic FRAMES                   a 256 x 256 FLC animation of FRAMES frames in the\n"
    "                                scene palette: a band of light sweeping over\n"
    "                                tiles, a seamless loop\n"
    "  scene MODEL PICTURE [--background PICTURE] [--mode WxH] [--haze]\n"
    "        [--transparent] -o DIR\n"
    "                                a scene folder that runs at once: MODEL (any\n"
    "                                model the renderer or its importer reads) joined,\n"
    "                                centred and fitted as 3DS, PICTURE (BMP, PCX,\n"
    "                                GIF, PNG or JPEG) as its texture, the background\n"
    "                                at the screen's size, one display palette chosen\n"
    "                                for lighting, its shade, haze and blend tables\n"
    "                                and scene.cfg; prints the command that flies it.\n"
    "                                --mode is 320x200, 640x400, 640x480 (the\n"
    "                                default), 800x600 or 1024x768\n\n"
    "Exit status: 0 done, 1 the file could not be written, 2 wrong usage.\n";

constexpr int RAMPS = 8;
constexpr int RAMP_SIZE = 32;
// The ramps of the scene palette, in this order.
enum RAMP { GREY, SKY, COPPER, GOLD, TEAL, LEAF, CRIMSON, VIOLET };
const RGBCOLOR kRampColours[RAMPS] = {{235, 235, 240}, {80, 120, 230}, {230, 120, 50}, {250, 200, 70},
                                      {40, 200, 190},  {100, 200, 60}, {220, 40, 60},  {170, 90, 235}};

void ScenePalette(RGBPALETTE& palette) {
  for (int k = 0; k < RAMPS; ++k)
    for (int i = 0; i < RAMP_SIZE; ++i) {
      const double level = (i + 1) / static_cast<double>(RAMP_SIZE);
      const RGBCOLOR& c = kRampColours[k];
      palette.SetEntry(k * RAMP_SIZE + i,
                       RGBCOLOR{static_cast<uint8_t>(c.red * level), static_cast<uint8_t>(c.green * level),
                                static_cast<uint8_t>(c.blue * level)});
    }
}

// The index of brightness b (0 dark .. 31 full) of a ramp.
uint8_t Shade(int ramp, int b) {
  if (b < 0)
    b = 0;
  if (b > RAMP_SIZE - 1)
    b = RAMP_SIZE - 1;
  return static_cast<uint8_t>(ramp * RAMP_SIZE + b);
}

// A small fixed pseudo-random sequence, the same on every machine.
struct NOISE {
  uint32_t state = 12345;
  int Next(int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  }
};

int ImageType(const std::string& name) {
  auto ends = [&](const char* e) {
    size_t n = std::strlen(e);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, e) == 0;
  };
  if (ends(".bmp"))
    return IMAGEFILE_BMP;
  if (ends(".pcx"))
    return IMAGEFILE_PCX;
  if (ends(".gif"))
    return IMAGEFILE_GIF;
  return IMAGEFILE_UNKNOWN;
}

int Save(const std::string& name, IMAGE& image, RGBPALETTE& palette) {
  int type = ImageType(name);
  if (type == IMAGEFILE_UNKNOWN) {
    std::fprintf(stderr, "scenegen: %s: the name must end in .bmp, .pcx or .gif\n", name.c_str());
    return 2;
  }
  if (!grafix.SaveImage(name.c_str(), &image, type, 0, 0, image.GetWidth(), image.GetHeight(), &palette)) {
    std::fprintf(stderr, "scenegen: cannot write %s%s\n", name.c_str(), FILESYSTEM::GetReasonText().c_str());
    return 1;
  }
  return 0;
}

// Tiles of 16 x 32 texels (square once wrapped around the torus) in two
// colours like a chessboard, each with a bevel (light above and left, dark
// below and right), a dark joint, a copper diamond inlaid in its middle, and
// a little grain so that flat areas do not look painted.
int WriteTexture(const std::string& name) {
  RGBPALETTE palette;
  ScenePalette(palette);
  IMAGE image(IMAGE_TOP_DOWN);
  if (!image.Create(IMAGE_FORMAT_8BIT, 256, 256))
    return 1;
  NOISE noise;
  constexpr int TILE_W = 16;
  constexpr int TILE_H = 32;
  for (int y = 0; y < 256; ++y) {
    uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < 256; ++x) {
      const int tx = x / TILE_W, ty = y / TILE_H;
      const int ix = x % TILE_W, iy = y % TILE_H;
      int ramp = (tx + ty) % 2 == 0 ? GOLD : TEAL;
      int b = 26 + noise.Next(3);
      if (ix == 0 || iy == 0)
        b = 3; // the joint
      else if (ix <= 2 || iy <= 2)
        b = 31;
      else if (ix >= TILE_W - 2 || iy >= TILE_H - 2)
        b = 16;
      // The diamond: |dx| / 5 + |dy| / 10 <= 1, lit from above.
      const int dx = std::abs(2 * ix - TILE_W), dy = std::abs(2 * iy - TILE_H);
      const int d = dx * 2 + dy; // 20 at the diamond's edge
      if (d <= 16) {
        ramp = COPPER;
        b = iy < TILE_H / 2 ? 30 - d / 4 : 22 - d / 4;
      } else if (d <= 20) {
        b = 8;
      }
      row[x] = Shade(ramp, b);
    }
  }
  return Save(name, image, palette);
}

// A night sky brightening toward the horizon, with stars. Its palette is its
// own: the sky and grey ramps of the scene palette stored in reverse order,
// so the scene has to remap it when it loads, and the remapping is exact.
// The gradient is dithered so that its 32 shades show no bands.
int WriteBackground(const std::string& name) {
  RGBPALETTE scene;
  ScenePalette(scene);
  RGBPALETTE palette;
  // Entry 255 - i holds scene entry i of the sky ramp; entry 191 - i grey i.
  for (int i = 0; i < RAMP_SIZE; ++i) {
    palette.SetEntry(255 - i, scene.GetColor(SKY * RAMP_SIZE + i));
    palette.SetEntry(191 - i, scene.GetColor(GREY * RAMP_SIZE + i));
  }
  IMAGE image(IMAGE_TOP_DOWN);
  if (!image.Create(IMAGE_FORMAT_8BIT, 320, 200))
    return 1;
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 200; ++y) {
    uint8_t* row = image.SetOffset(0, y);
    // Brightness 1 at the top to 14 at the bottom, in sixteenths.
    const int level = 16 + y * 13 * 16 / 199;
    for (int x = 0; x < 320; ++x) {
      const int b = level / 16 + ((level % 16) > bayer[y % 4][x % 4] ? 1 : 0);
      row[x] = static_cast<uint8_t>(255 - b);
    }
  }
  NOISE noise;
  for (int n = 0; n < 160; ++n) {
    const int x = noise.Next(320), y = noise.Next(200);
    // Fewer and fainter stars low in the sky.
    const int b = 31 - noise.Next(8) - y / 12;
    if (b > 12)
      image.SetOffset(x, y)[0] = static_cast<uint8_t>(191 - b);
  }
  return Save(name, image, palette);
}

int WritePalette(const std::string& name) {
  RGBPALETTE palette;
  ScenePalette(palette);
  if (!grafix.SavePalette(name.c_str(), &palette, PALETTEFILE_JASC)) {
    std::fprintf(stderr, "scenegen: cannot write %s%s\n", name.c_str(), FILESYSTEM::GetReasonText().c_str());
    return 1;
  }
  return 0;
}

// Points (segments + 1) x (sides + 1): the seam's points are doubled so the
// texture runs from 0 to 1 around both circles. Faces wind so that their
// front faces outward.
void WriteTorusText(FILE* file, double ring, double tube, int segments, int sides) {
  const double pi = std::acos(-1.0);
  const int points = (segments + 1) * (sides + 1);
  const int faces = segments * sides * 2;
  std::fprintf(file, "Ambient light color: Red=0.039216 Green=0.039216 Blue=0.039216\n\n");
  std::fprintf(file, "Named object: \"Torus\"\nTri-mesh, Vertices: %d     Faces: %d\nMapped\nVertex list:\n",
               points, faces);
  for (int i = 0; i <= segments; ++i) {
    const double a = 2.0 * pi * i / segments;
    for (int j = 0; j <= sides; ++j) {
      const double b = 2.0 * pi * j / sides;
      const double r = ring + tube * std::cos(b);
      std::fprintf(file, "Vertex %d:  X:%f     Y:%f     Z:%f     U:%f     V:%f\n", i * (sides + 1) + j,
                   r * std::cos(a), tube * std::sin(b), r * std::sin(a), static_cast<double>(i) / segments,
                   static_cast<double>(j) / sides);
    }
  }
  std::fprintf(file, "Face list:\n");
  int face = 0;
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const int p00 = i * (sides + 1) + j, p01 = p00 + 1;
      const int p10 = (i + 1) * (sides + 1) + j, p11 = p10 + 1;
      std::fprintf(file, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:0\nSmoothing:  1\n", face++, p00, p01, p11);
      std::fprintf(file, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:0\nSmoothing:  1\n", face++, p11, p10, p00);
    }
}

int WriteTorus(const std::string& name, double ring, double tube, int segments, int sides) {
  std::string error = FILEREPLACE::Write(name, [&](FILE* file) {
    WriteTorusText(file, ring, tube, segments, sides);
    return std::ferror(file) == 0;
  });
  if (!error.empty()) {
    std::fprintf(stderr, "scenegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A square grid centred on the origin, lying flat (the model's z is up, as
// the ASC files of the modelling programs have it), heights from a few
// crossing waves, two triangles a square, front faces up. The waves
// are sums of sines, so the hills are smooth and the same everywhere.
void WriteTerrainText(FILE* file, double size, int cells, double height) {
  const int side = cells + 1;
  const double tiles = 3.0; // the texture repeats across
  std::fprintf(file, "Ambient light color: Red=0.039216 Green=0.039216 Blue=0.039216\n\n");
  std::fprintf(file,
               "Named object: \"Terrain\"\nTri-mesh, Vertices: %d     Faces: %d\nMapped\nVertex list:\n",
               side * side, cells * cells * 2);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const double u = static_cast<double>(j) / cells, v = static_cast<double>(i) / cells;
      const double x = (u - 0.5) * size, y = (v - 0.5) * size;
      const double wave = 0.45 * std::sin(u * 9.0 + 0.5) * std::cos(v * 7.0) +
                          0.35 * std::sin(u * 4.0 - v * 11.0) + 0.2 * std::cos(u * 17.0 + v * 5.0);
      std::fprintf(file, "Vertex %d:  X:%f     Y:%f     Z:%f     U:%f     V:%f\n", i * side + j, x, y,
                   height * (0.5 + 0.5 * wave), u * tiles, v * tiles);
    }
  std::fprintf(file, "Face list:\n");
  int face = 0;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const int p00 = i * side + j, p01 = p00 + 1, p10 = p00 + side, p11 = p10 + 1;
      std::fprintf(file, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:0\nSmoothing:  1\n", face++, p11, p10, p00);
      std::fprintf(file, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:0\nSmoothing:  1\n", face++, p00, p01, p11);
    }
}

int WriteTerrain(const std::string& name, double size, int cells, double height) {
  std::string error = FILEREPLACE::Write(name, [&](FILE* file) {
    WriteTerrainText(file, size, cells, height);
    return std::ferror(file) == 0;
  });
  if (!error.empty()) {
    std::fprintf(stderr, "scenegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A band of light sweeping diagonally over violet and teal tiles, once round
// over the frames, so the last frame leads back into the first. Written with
// the FLC writer, which stores only what changes from frame to frame: the
// pixels the band leaves and reaches.
int WriteFlic(const std::string& name, int frameCount) {
  RGBPALETTE palette;
  ScenePalette(palette);
  const int side = 256;
  std::vector<uint8_t> tiles(static_cast<size_t>(side) * side);
  NOISE noise;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int ix = x % 64, iy = y % 64;
      const int ramp = ((x / 64 + y / 64) % 2 == 0) ? VIOLET : TEAL;
      int b = 16 + noise.Next(2);
      if (ix < 2 || iy < 2)
        b = 3;
      tiles[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(ramp * RAMP_SIZE + b);
    }
  const double pi = std::acos(-1.0);
  std::vector<uint8_t> frame(tiles.size());
  std::string error = FILEREPLACE::Write(name, [&](FILE* file) {
    FLICWRITER writer;
    bool ok = writer.Start(file, side, side, 40);
    for (int f = 0; f < frameCount && ok; ++f) {
      const double band = 2.0 * side * f / frameCount; // along x + y, 0 to 512
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const uint8_t t = tiles[static_cast<size_t>(y) * side + x];
          // The distance to the band across the wrap, in pixels.
          double d = std::fabs(std::fmod(x + y - band + 3.0 * side, 2.0 * side) - side);
          d = side - d;
          const int light =
              d < 40.0 ? static_cast<int>(std::lround(14.0 * std::cos(d / 40.0 * pi / 2.0))) : 0;
          frame[static_cast<size_t>(y) * side + x] = Shade(t / RAMP_SIZE, t % RAMP_SIZE + light);
        }
      ok = writer.AddFrame(frame.data(), palette.GetEntry());
    }
    return ok && writer.Finish();
  });
  if (!error.empty()) {
    std::fprintf(stderr, "scenegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return *text != '\0' && *end == '\0' && std::isfinite(value);
}

// A torus whose points and faces a mesh can hold (the benchmark scenes reach
// a million triangles and more).
bool TorusFits(double segments, double sides) {
  constexpr double limit = 1 << 24;
  return segments <= limit && sides <= limit && (segments + 1) * (sides + 1) <= limit &&
         2 * segments * sides <= limit;
}

// A usage error: what is wrong, then the usage.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "scenegen: %s\n\n%s", problem.c_str(), kUsage);
  return 2;
}

// Why the torus's arguments are refused, or "".
std::string TorusProblem(const char* const words[4], double values[4]) {
  const char* names[4] = {"R", "r", "SEGMENTS", "SIDES"};
  for (int i = 0; i < 4; ++i) {
    if (!Number(words[i], values[i]))
      return std::string("torus: ") + names[i] + " must be a number, not '" + words[i] + "'";
    if (i < 2 && values[i] <= 0)
      return std::string("torus: ") + names[i] + " must be above 0, not '" + words[i] + "'";
    if (i >= 2 && values[i] < 3)
      return std::string("torus: ") + names[i] + " must be 3 or more, not '" + words[i] + "'";
  }
  if (!TorusFits(values[2], values[3]))
    return "torus: SEGMENTS x SIDES is more than one mesh holds";
  return "";
}

} // namespace

// scenegen scene ...: the arguments after the command word.
static int SceneCommand(int argc, char* argv[]) {
  SCENEREQUEST request;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((a == "-o" || a == "--output") && hasValue) {
      request.folder = argv[++i];
    } else if (a == "--background" && hasValue) {
      request.background = argv[++i];
    } else if (a == "--mode" && hasValue) {
      const std::string mode = argv[++i];
      const int modes[][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
      bool known = false;
      for (const auto& m : modes)
        if (mode == std::to_string(m[0]) + "x" + std::to_string(m[1])) {
          request.width = m[0];
          request.height = m[1];
          known = true;
        }
      if (!known) {
        std::fprintf(stderr, "scenegen: unknown mode %s (320x200, 640x400, 640x480, 800x600 or 1024x768)\n",
                     mode.c_str());
        return 2;
      }
    } else if (a == "--haze") {
      request.haze = true;
    } else if (a == "--transparent") {
      request.transparent = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "scenegen: unknown option %s (see scenegen --help)\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 || request.folder.empty()) {
    std::fputs("scenegen: scene takes MODEL PICTURE and -o DIR (see scenegen --help)\n", stderr);
    return 2;
  }
  request.model = files[0];
  request.picture = files[1];
  PROGRESSBAR::InstallCancelHandlers();
  PROGRESSBAR::Enable(PROGRESSBAR::StandardErrorIsTerminal());
  return SCENEMAKER::Make(request);
}

int main(int argc, char* argv[]) {
  if (argc >= 2 && std::strcmp(argv[1], "scene") == 0) {
    for (int i = 2; i < argc; ++i)
      if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
      }
    return SceneCommand(argc, argv);
  }
  std::string output;
  int count = 0;
  const char* words[8] = {};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("scenegen %s\n", CORV_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "-o") == 0 || std::strcmp(argv[i], "--output") == 0) {
      if (i + 1 >= argc)
        return UsageError(std::string(argv[i]) + " needs a file name");
      output = argv[++i];
      continue;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0' && !std::isdigit(static_cast<unsigned char>(argv[i][1])) &&
        argv[i][1] != '.')
      return UsageError(std::string("unknown option ") + argv[i]);
    if (count == 8)
      return UsageError(std::string("too many arguments: ") + argv[i]);
    words[count++] = argv[i];
  }
  if (count == 0)
    return UsageError("no command given");
  if (output.empty())
    return UsageError("no output file given (-o FILE)");
  const std::string command = words[0];
  int status = -1;
  if (command == "palette" || command == "texture" || command == "background") {
    if (count != 1)
      return UsageError(command + " takes no arguments: '" + words[1] + "' is one too many");
    status = command == "palette"   ? WritePalette(output)
             : command == "texture" ? WriteTexture(output)
                                    : WriteBackground(output);
  } else if (command == "torus") {
    if (count != 5)
      return UsageError("torus needs R r SEGMENTS SIDES (four numbers), " + std::to_string(count - 1) +
                        (count == 2 ? " was" : " were") + " given");
    double values[4] = {};
    std::string problem = TorusProblem(words + 1, values);
    if (!problem.empty())
      return UsageError(problem);
    status =
        WriteTorus(output, values[0], values[1], static_cast<int>(values[2]), static_cast<int>(values[3]));
  } else if (command == "terrain") {
    double size = 0, cells = 0, height = 0;
    if (count != 4 || !Number(words[1], size) || !Number(words[2], cells) || !Number(words[3], height))
      return UsageError("terrain needs SIZE CELLS HEIGHT (three numbers)");
    if (size <= 0 || cells < 1 || cells > 128 || height < 0)
      return UsageError("terrain needs a SIZE above 0, 1 to 128 CELLS and a HEIGHT of 0 or more");
    status = WriteTerrain(output, size, static_cast<int>(cells), height);
  } else if (command == "flic") {
    double frames = 0;
    if (count != 2 || !Number(words[1], frames) || frames < 1 || frames > FLICWRITER::MAX_FRAMES)
      return UsageError("flic needs FRAMES, a number from 1 to " + std::to_string(FLICWRITER::MAX_FRAMES));
    status = WriteFlic(output, static_cast<int>(frames));
  } else {
    return UsageError("unknown command " + command);
  }
  if (status == 0)
    std::printf("wrote %s\n", output.c_str());
  return status;
}
