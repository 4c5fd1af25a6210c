// imagefile_bench: saving and loading a 1024 x 768 picture and a 256 x 256
// texture in BMP, PCX and GIF through the graphics system; prints the best of
// five runs of each, the file sizes and the rate in pixels per second, and
// fails if a picture does not come back the same.
//   imagefile_bench [FOLDER]   (where the files go; default /tmp)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"

namespace {

double Best(const std::function<bool()>& work, bool& ok) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = t < best ? t : best;
  }
  return best;
}

// Smooth bands with a noisy block: runs for PCX, repeats and misses for LZW.
void MakePicture(IMAGE& image, int width, int height) {
  image.Create(1, width, height);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      bool noisy = x > width / 2 && y > height / 2;
      image.SetOffset(x, y)[0] = static_cast<uint8_t>(noisy ? noise >> 24 : (x / 16 + y / 8) & 0xFF);
    }
}

bool Same(IMAGE& a, IMAGE& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.SetOffset(0, y), b.SetOffset(0, y), static_cast<size_t>(a.GetWidth())) != 0)
      return false;
  return true;
}

} // namespace

int main(int argc, char* argv[]) {
  std::string folder = argc > 1 ? argv[1] : "/tmp";
  RGBPALETTE palette;
  for (int i = 0; i < 768; ++i)
    palette.GetEntry()[i] = static_cast<uint8_t>(i * 7);
  bool ok = true;
  const struct {
    int type;
    const char* name;
  } formats[] = {{IMAGEFILE_BMP, "bmp"}, {IMAGEFILE_PCX, "pcx"}, {IMAGEFILE_GIF, "gif"}};
  for (const auto& dimensions : {std::pair{1024, 768}, std::pair{256, 256}}) {
    // Plain names: clang 14 does not let the lambdas below capture structured
    // bindings.
    const int width = dimensions.first, height = dimensions.second;
    IMAGE picture;
    MakePicture(picture, width, height);
    double pixels = static_cast<double>(width) * height;
    for (const auto& f : formats) {
      std::string path = folder + "/imagefile_bench." + f.name;
      double save = Best(
          [&] {
            return grafix.SaveImage(path.c_str(), &picture, f.type, 0, 0, width, height, &palette) != 0;
          },
          ok);
      IMAGE back;
      RGBPALETTE backPalette;
      double load = Best([&] { return grafix.LoadImage(path.c_str(), &back, &backPalette) != 0; }, ok);
      bool same = Same(picture, back);
      ok = ok && same;
      FILE* file = std::fopen(path.c_str(), "rb");
      long size = 0;
      if (file != nullptr) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fclose(file);
      }
      std::remove(path.c_str());
      std::printf("%4d x %-4d %s  %8ld bytes   save %7.3f ms (%6.1f Mpixel/s)   load %7.3f ms (%6.1f "
                  "Mpixel/s)   %s\n",
                  width, height, f.name, size, save * 1e3, pixels / save / 1e6, load * 1e3,
                  pixels / load / 1e6, same ? "same" : "DIFFERENT");
    }
  }
  return ok ? 0 : 1;
}
