// SCENEMAKER: the steps of `scenegen scene`. The display palette is chosen
// by the colour reducer from the texture at several brightnesses and the
// background, so that the shade table finds a darker version of every
// colour the texture has; the texture and background are dithered into it.
#include "tools/scenemaker.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/colorreducer.h"
#include "imageio/truecolorimage.h"
#include "modelio/g3dmeshedit.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"
#include "tools/progressbar.h"

namespace {

// The stored texture is square whatever the picture's proportions. This is also the height of one
// shade block in the combined picture, where a row's shade is found as y / TEXTURE_SIZE.
constexpr int TEXTURE_SIZE = 256;
// The brightnesses the texture is given to the reducer at: full light down
// to the darkest level the light reaches.
constexpr double kShades[] = {1.0, 0.78, 0.58, 0.4, 0.25, 0.12};
// The LIGHT section written at the end of Make gives its intensities as literal text (31.0 and
// 6.0), so they do not follow a change of this count.
constexpr int SHADE_LEVELS = 32;
constexpr int SHADE_FROM = 5; // per cent at the darkest level
constexpr int HAZE_LEVELS = 16;
constexpr int BLEND_LEVELS = 10;

// Prints the message and hands back exit status 1, so a caller can report and leave in one
// statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "scenegen: %s\n", message.c_str());
  return 1;
}

// Owns the loaded meshes: the destructor empties the list on every way out of Make, including the
// early returns. Pointers taken from the list are borrowed and must not outlive it.
struct MESHES {
  LINKEDLIST list;
  ~MESHES() { list.ClearAllNode(); }
};

// Any picture the system reads, as true colour.
bool LoadPicture(const std::string& path, TRUECOLORIMAGE* picture, std::string* error) {
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  if (file == nullptr) {
    *error = path + ": cannot be opened";
    return false;
  }
  // The detected kind settles which reader is used. A file recognised as true colour that then
  // fails to load is not tried again as an indexed picture; its own error text goes into the
  // message instead.
  const bool trueColor = TRUECOLORIMAGE::Detect(file) != TRUECOLORKIND::NONE;
  const bool loaded = trueColor && picture->Load(file);
  // Closed before the indexed reader runs, since that one is given the path and not this handle.
  fileSystem.Close(file);
  if (loaded)
    return true;
  IMAGE image;
  RGBPALETTE palette;
  if (!trueColor && grafix.LoadImage(path.c_str(), &image, &palette) &&
      picture->SetFromIndexed(&image, &palette))
    return true;
  *error = path + ": cannot be read as a picture" + (trueColor ? " (" + picture->GetError() + ")" : "");
  return false;
}

// The picture at width x height: each pixel the average of the source
// pixels under it (or the nearest one when enlarging); flipped top to
// bottom on request.
std::vector<uint8_t> Resize(const TRUECOLORIMAGE& picture, int width, int height, bool flip) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  const int sw = picture.GetWidth(), sh = picture.GetHeight();
  const uint8_t* src = picture.GetPixels().data();
  for (int y = 0; y < height; ++y) {
    // Each output row covers source rows y0 up to but not including y1. Shrinking 600 rows to 256,
    // row 0 takes 0-1 and row 2 takes 4-6. Enlarging 100 rows to 256, row 1 gives y0 = 0 and an
    // end of 0, which max lifts to 1, so at least one row is always read. As y0 is at most sh - 1,
    // the lifted end stays inside the picture.
    const int y0 = y * sh / height, y1 = std::max(y0 + 1, (y + 1) * sh / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * sw / width, x1 = std::max(x0 + 1, (x + 1) * sw / width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c)
            sum[c] += src[(static_cast<size_t>(sy) * sw + sx) * 4 + c];
      // Never zero, because both spans are at least one pixel long.
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      // Flipping changes only the row written to: source row 0 lands in row height - 1.
      uint8_t* d = out.data() + (static_cast<size_t>(flip ? height - 1 - y : y) * width + x) * 4;
      // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 9 / 4 = 2, where plain
      // division would give 1.
      for (int c = 0; c < 4; ++c)
        d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

// Goes up from the running program's own folder to its sibling "host": /build/tools/scenegen gives
// /build/host/corvandel. If the link cannot be read or nothing exists there, the bare name is
// returned, for the shell to look up.
std::string CorvandelCommand() {
  char self[4096] = {};
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n > 0) {
    const std::filesystem::path program =
        std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path() /
        "host" / "corvandel";
    if (std::filesystem::exists(program))
      return program.string();
  }
  return "corvandel";
}

// Returns 0 when the table is built and saved, 1 on failure and 130 when the user cancels, the
// status shells use for an interrupted program. The palette is copied in before build is called,
// so build can rely on it.
int BuildTable(COLORTABLE& table, const RGBPALETTE& palette, const char* what, const std::string& path,
               const std::function<int(COLORTABLE&)>& build) {
  table.CopyPalette(&palette);
  table.SetProcessIndicator(PROGRESSBAR::Report);
  PROGRESSBAR::Start(what);
  const int built = build(table);
  PROGRESSBAR::Finish();
  // Tested before the result and before saving, so a cancelled build is not reported as lack of
  // memory and writes no file.
  if (PROGRESSBAR::IsCancelled())
    return 130;
  if (!built)
    return Fail(std::string("the ") + what + " table could not be built (not enough memory)");
  if (!table.Save(path.c_str()))
    return Fail(path + ": cannot be written" + FILESYSTEM::GetReasonText());
  return 0;
}

// Mean red, green and blue times level, cut down to whole numbers (100.9 becomes 100); alpha is
// ignored. An empty buffer gives black, as the pixel count is tested before dividing.
RGBCOLOR Average(const std::vector<uint8_t>& rgba, double level) {
  double sum[3] = {0, 0, 0};
  const size_t pixels = rgba.size() / 4;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c)
      sum[c] += rgba[i * 4 + c];
  auto part = [&](int c) { return static_cast<uint8_t>(pixels ? sum[c] / pixels * level : 0); };
  return RGBCOLOR{part(0), part(1), part(2)};
}

} // namespace

// Returns the exit status: 0, 1 on failure, or 130 on cancelling. The configuration is written
// last, after every file it names. A run that stops early leaves the files already written in the
// folder.
int SCENEMAKER::Make(const SCENEREQUEST& r) {
  std::error_code made;
  // The error-code form does not throw. Its return value is no use as a test, being false for a
  // folder that already exists, so the error and the folder itself are checked.
  std::filesystem::create_directories(r.folder, made);
  if (made || !std::filesystem::is_directory(r.folder))
    return Fail(r.folder + ": cannot be made a folder");
  const std::string dir = r.folder + "/";

  // The model: one mesh, centred, fitted, as 3DS.
  MESHES meshes;
  if (!G3DSYSTEM::Load3DFile(r.model.c_str(), &meshes.list, 0, 1.0))
    return Fail(r.model + ": cannot be read as a model file (missing, damaged or not a model)");
  if (meshes.list.GetHead() == nullptr)
    return Fail(r.model + ": holds no mesh");
  // Everything below works on the head mesh alone, so several meshes must be joined first; a
  // single one skips the step.
  if (meshes.list.GetHead()->next != nullptr && !G3DMESHEDIT::Merge(&meshes.list))
    return Fail(r.model + ": too large to join into one object");
  G3DMESHEDIT::Center(&meshes.list);
  G3DMESHEDIT::Fit(&meshes.list, MODEL_SIZE);
  auto* mesh = static_cast<G3DPOLYHEDRON*>(meshes.list.GetHead()->object);
  // Decides two things that must agree: a mapped mesh gets the texture flipped and MAP TEXTURE =
  // NO, an unmapped one gets it unflipped and MAP TEXTURE = YES with the corner values.
  const bool mapped = G3DMESHEDIT::IsMapped(mesh);
  if (!G3DSYSTEM::Save3DFile((dir + "model.3ds").c_str(), &meshes.list, 0, 1.0, G3D_FILE_3DS))
    return Fail(dir + "model.3ds: cannot be written" +
                (FILESYSTEM::GetReason() != 0 ? FILESYSTEM::GetReasonText()
                                              : " (a 3DS object holds at most 65535 points and faces)"));
  std::printf("model: %d points, %d triangles%s\n", mesh->GetGeometryData()->numPoints,
              mesh->GetGeometryData()->numPolys,
              mapped ? "" : ", no mapping values (the texture is laid on whole)");

  // The pictures, at the texture's size and the screen's.
  std::string error;
  TRUECOLORIMAGE picture, sky;
  if (!LoadPicture(r.picture, &picture, &error))
    return Fail(error);
  if (!r.background.empty() && !LoadPicture(r.background, &sky, &error))
    return Fail(error);
  // 3DS mapping values run up the picture while the system's texture rows
  // run down: the texture is stored the other way up.
  const std::vector<uint8_t> texture = Resize(picture, TEXTURE_SIZE, TEXTURE_SIZE, mapped);
  const std::vector<uint8_t> background =
      r.background.empty() ? std::vector<uint8_t>() : Resize(sky, r.width, r.height, false);

  // One picture for the reducer: the texture at every shade, then the
  // background, all in rows as wide as the widest.
  const int width = std::max(TEXTURE_SIZE, r.background.empty() ? 0 : r.width);
  // Six shades make 1536 rows. With a 640x480 background the combined picture is 640 wide and 1536
  // + 480 = 2016 rows high.
  const int textureRows = TEXTURE_SIZE * static_cast<int>(std::size(kShades));
  const int rows = textureRows + (r.background.empty() ? 0 : r.height);
  std::vector<uint8_t> all(static_cast<size_t>(width) * rows * 4);
  for (int y = 0; y < rows; ++y) {
    const bool isTexture = y < textureRows;
    // Row 600 is in block 600 / 256 = 2, so it is texture row 600 % 256 = 88 at brightness 0.58.
    // Background rows keep full brightness.
    const double level = isTexture ? kShades[y / TEXTURE_SIZE] : 1.0;
    const int sourceWidth = isTexture ? TEXTURE_SIZE : r.width;
    const uint8_t* source = isTexture
                                ? texture.data() + static_cast<size_t>(y % TEXTURE_SIZE) * TEXTURE_SIZE * 4
                                : background.data() + static_cast<size_t>(y - textureRows) * r.width * 4;
    for (int x = 0; x < width; ++x) {
      // A narrower row repeats itself to the full width.
      const uint8_t* s = source + static_cast<size_t>(x % sourceWidth) * 4;
      uint8_t* d = all.data() + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(std::lround(s[c] * level));
      d[3] = 255;
    }
  }
  TRUECOLORIMAGE combined;
  combined.SetPixels(width, rows, std::move(all));
  IMAGE reduced;
  RGBPALETTE palette;
  // One reduction yields both the palette and the indexed pixels, so texture and background share
  // the same colour numbers.
  if (!COLORREDUCER::Reduce(combined, 256, true, &reduced, &palette, &error))
    return Fail("the display palette cannot be made: " + error);
  if (!grafix.SavePalette((dir + "scene.pal").c_str(), &palette, PALETTEFILE_JASC))
    return Fail(dir + "scene.pal: cannot be written" + FILESYSTEM::GetReasonText());

  IMAGE textureImage(IMAGE_TOP_DOWN);
  if (!textureImage.Create(IMAGE_FORMAT_8BIT, TEXTURE_SIZE, TEXTURE_SIZE))
    return Fail("not enough memory");
  // Only the first block, at full brightness, becomes the texture, and only its first 256 columns,
  // which hold one unrepeated copy. The darker blocks serve the palette alone. Rows are copied
  // singly because the reduced picture may be wider.
  for (int y = 0; y < TEXTURE_SIZE; ++y)
    std::copy_n(reduced.SetOffset(0, y), TEXTURE_SIZE, textureImage.SetOffset(0, y));
  if (!grafix.SaveImage((dir + "texture.bmp").c_str(), &textureImage, IMAGEFILE_BMP, 0, 0, TEXTURE_SIZE,
                        TEXTURE_SIZE, &palette))
    return Fail(dir + "texture.bmp: cannot be written" + FILESYSTEM::GetReasonText());
  if (!r.background.empty()) {
    IMAGE backgroundImage(IMAGE_TOP_DOWN);
    if (!backgroundImage.Create(IMAGE_FORMAT_8BIT, r.width, r.height))
      return Fail("not enough memory");
    // The background begins just below the last shade block, at row textureRows.
    for (int y = 0; y < r.height; ++y)
      std::copy_n(reduced.SetOffset(0, textureRows + y), r.width, backgroundImage.SetOffset(0, y));
    if (!grafix.SaveImage((dir + "background.bmp").c_str(), &backgroundImage, IMAGEFILE_BMP, 0, 0, r.width,
                          r.height, &palette))
      return Fail(dir + "background.bmp: cannot be written" + FILESYSTEM::GetReasonText());
  }

  // The tables of that palette.
  const RGBCOLOR hazeColour = r.background.empty() ? RGBCOLOR{30, 30, 40} : Average(background, 1.0);
  COLORTABLE shade, haze, blend;
  // The first non-zero status stops the chain, so cancelling one table also skips those after it.
  int status = BuildTable(shade, palette, "shade", dir + "shade.tab",
                          [](COLORTABLE& t) { return t.CreateShadeTable(SHADE_LEVELS, SHADE_FROM, 100); });
  if (status == 0)
    status = BuildTable(haze, palette, "haze", dir + "haze.tab",
                        [&](COLORTABLE& t) { return t.CreateHazeTable(hazeColour, HAZE_LEVELS); });
  if (status == 0)
    status = BuildTable(blend, palette, "blend", dir + "blend.tab",
                        [](COLORTABLE& t) { return t.CreateBlendTable(BLEND_LEVELS, 0.0f, 90.0f); });
  if (status != 0)
    return status;

  // The configuration, in the order and layout the program reads.
  const RGBCOLOR ambient = Average(texture, 1.0);
  // With no background the screen is cleared to black, although the haze table was built towards
  // 30 30 40.
  const RGBCOLOR backdrop = r.background.empty() ? RGBCOLOR{0, 0, 0} : hazeColour;
  const std::string config = dir + CONFIG_NAME;
  error = FILEREPLACE::Write(config, [&](FILE* f) {
    // The haze table is built and named here even when HAZE is NO, so haze can be switched on by
    // editing the configuration.
    std::fprintf(f,
                 "SCREEN\n  BEGIN\n    MODE = %dx%dx256\n    DEBUG = NO\n    VIEW DISTANCE = %.1f\n"
                 "    NEAR CLIP Z = 10.0\n    DEPTH CUE = NO\n    DEPTH SCALE = 900.0\n    HAZE = %s\n"
                 "    HAZE FILE = haze.tab\n    HAZE SCALE = 350.0\n  END\n\n",
                 r.width, r.height, MODEL_DISTANCE, r.haze ? "YES" : "NO");
    std::fprintf(f,
                 "OBJECT\n  BEGIN\n    FILE = model.3ds\n    POSITION = 0.0 0.0 %.1f\n    SCALE = 1.0\n"
                 "    MAX VISIBLE DISTANCE = 5000.0\n    ROTATE = 0.0 1.0 0.0\n    LOAD ALL = YES\n"
                 "    CLOCKWISE = NO\n  END\n\n",
                 MODEL_DISTANCE);
    std::fprintf(f,
                 "MATERIAL\n  BEGIN\n    FILE = texture.bmp\n    TYPE = STATIC\n    AMBIENT = %d %d %d\n"
                 "    MAP TEXTURE = %s\n    U0 V0 = 0.0 0.0\n    U1 V1 = 1.0 0.0\n    U2 V2 = 1.0 1.0\n"
                 "    TRANSPARENT = %s\n  END\n\n",
                 ambient.red, ambient.green, ambient.blue, mapped ? "NO" : "YES",
                 r.transparent ? "YES" : "NO");
    std::fprintf(
        f, "LIGHT\n  BEGIN\n    FILE = shade.tab\n    POSITION = -300.0 300.0 0.0\n    FOLLOW CAMERA = NO\n"
           "    MAX INTENSITY = 31.0\n    MIN INTENSITY = 6.0\n  END\n\n");
    std::fprintf(f, "CAMERA\n  BEGIN\n    POSITION = 0.0 0.0 0.0\n    ANGLE = 0.0 0.0 0.0\n  END\n\n");
    std::fprintf(f, "BACKGROUND\n  BEGIN\n    FILE = %s\n    COLOR = %d %d %d\n  END\n\n",
                 r.background.empty() ? "NULL" : "background.bmp", backdrop.red, backdrop.green,
                 backdrop.blue);
    std::fprintf(f, "COLOR BLENDING\n  BEGIN\n    FILE = blend.tab\n  END\n");
    // The stream's error flag stays set once raised, so this single test covers all the fprintf
    // calls above.
    return std::ferror(f) == 0;
  });
  if (!error.empty())
    return Fail(error);
  // The configuration names its files without a folder, which is why the printed command changes
  // into the scene folder first.
  std::printf("scene written to %s; fly it with:\n  cd %s && %s %s\n", r.folder.c_str(), r.folder.c_str(),
              CorvandelCommand().c_str(), CONFIG_NAME);
  return 0;
}
