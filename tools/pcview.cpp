// pcview: shows a test picture in one screen mode of the emulated PC until
// Escape, through the graphics system and the keyboard object, on the host
// the host options choose. The picture holds every palette entry, a strip of
// 128 cells lit while the key of that scan code is down, and a marker that
// moves one pixel per frame, so a capture tells mode, palette, keys and
// frame number apart. With -k it also prints every byte the keyboard sends
// and every change of the key-state table, as a keyboard tester.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "graphics/screenmode.h"
#include "host/hostoptions.h"
#include "host/hostrun.h"
#include "platform/filereason.h"
#include "platform/globals.h"
#include "platform/pc/pcmachine.h"
#include "platform/version.h"

namespace {

constexpr int COLOUR_KEY_UP = 8;
constexpr int COLOUR_KEY_DOWN = 255;
constexpr int COLOUR_MARKER = 12;

const char* const kUsage = "Usage: pcview [HOST OPTIONS] [-k] MODE [COLOUR-TABLE-FILE]\n\n"
                           "Sets screen mode MODE (0 text 80x25, 1 320x200, 2 640x400, 3 640x480,\n"
                           "4 800x600, 5 1024x768, 6 1280x1024, 7 1600x1200, 8 1920x1080, 9 2560x1440),\n"
                           "loads the palette of COLOUR-TABLE-FILE or a built-in\n"
                           "test palette, and shows a test picture until Escape is pressed: every\n"
                           "palette entry, one cell per scan code lit while that key is down, and a\n"
                           "marker moving one pixel per frame. Prints the number of frames shown.\n"
                           "With -k it prints, as they come, every byte the keyboard sends (\"byte E0\")\n"
                           "and every key the key-state table sees go down or up (\"down 72\").\n\n";

// The bytes the keyboard routine has received and not yet printed.
std::mutex keyLogLock;
std::vector<uint8_t> keyLog;

// Chained in front of the keyboard object's own routine, as a resident
// keyboard monitor would be: notes the byte, then lets the routine take it.
void LoggingKeyboardRoutine() {
  uint8_t byte = ThePC().InPort(0x60);
  {
    std::lock_guard<std::mutex> guard(keyLogLock);
    keyLog.push_back(byte);
  }
  INPUT::MyKBDHandler();
}

void InstallKeyLogger() {
  PCMACHINE& pc = ThePC();
  INTREGS r;
  SEGREGS s;
  pc.SegRead(&s);
  SetReg16(r.eax, 0x2509);
  r.edx = pc.CodeOffset(&LoggingKeyboardRoutine);
  s.ds = s.cs;
  pc.Int386x(0x21, &r, &r, &s);
}

// Prints what the keyboard sent and how the key-state table changed since
// the last call.
void PrintKeys(uint8_t (&wasDown)[INPUT::KEY_COUNT]) {
  std::vector<uint8_t> bytes;
  {
    std::lock_guard<std::mutex> guard(keyLogLock);
    bytes.swap(keyLog);
  }
  for (uint8_t b : bytes)
    std::printf("byte %02X\n", b);
  for (int code = 0; code < INPUT::KEY_COUNT; ++code) {
    uint8_t down = static_cast<uint8_t>(keyboardInput.IsKeyDown(code));
    if (down != wasDown[code])
      std::printf("%s %d\n", down ? "down" : "up", code);
    wasDown[code] = down;
  }
  std::fflush(stdout);
}

// 16 standard colours, a 6 x 6 x 6 colour cube, a grey ramp ending in white.
void TestPalette(RGBPALETTE& palette) {
  static const uint8_t standard[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i)
    palette.SetEntry(i, RGBCOLOR{standard[i][0], standard[i][1], standard[i][2]});
  for (int i = 0; i < 216; ++i)
    palette.SetEntry(16 + i, RGBCOLOR{static_cast<uint8_t>(i / 36 * 51), static_cast<uint8_t>(i / 6 % 6 * 51),
                                      static_cast<uint8_t>(i % 6 * 51)});
  for (int i = 0; i < 24; ++i) {
    uint8_t g = static_cast<uint8_t>(i == 23 ? 255 : 8 + i * 10);
    palette.SetEntry(232 + i, RGBCOLOR{g, g, g});
  }
}

void Block(IMAGE& image, int x, int y, int w, int h, int colour) {
  for (int row = y; row < y + h && row < image.GetHeight(); ++row) {
    if (row < 0 || w <= 0)
      continue;
    int from = x < 0 ? 0 : x;
    int to = x + w > image.GetWidth() ? image.GetWidth() : x + w;
    if (to > from)
      std::memset(image.SetOffset(from, row), colour, static_cast<size_t>(to - from));
  }
}

// Where the cell of a scan code lies: 2 rows of 64 under the palette grid.
void KeyCell(const IMAGE& image, int code, int& x, int& y, int& w, int& h) {
  w = image.GetWidth() / 64;
  h = image.GetHeight() / 8;
  x = (code % 64) * w;
  y = image.GetHeight() * 3 / 4 + (code / 64) * h;
}

void DrawPicture(IMAGE& image, long frame) {
  const int w = image.GetWidth(), h = image.GetHeight();
  image.Clear(0);
  // Every palette entry, 16 x 16 cells over the top three quarters.
  for (int i = 0; i < 256; ++i)
    Block(image, (i % 16) * w / 16, (i / 16) * (h * 3 / 4) / 16, w / 16, (h * 3 / 4) / 16, i);
  for (int code = 0; code < INPUT::KEY_COUNT; ++code) {
    int x, y, cw, ch;
    KeyCell(image, code, x, y, cw, ch);
    Block(image, x + 1, y + 1, cw - 2, ch - 2,
          keyboardInput.IsKeyDown(code) ? COLOUR_KEY_DOWN : COLOUR_KEY_UP);
  }
  // The marker: one pixel further right every frame, along the bottom rows.
  int span = w > 4 ? w - 4 : 1;
  Block(image, static_cast<int>(frame % span), h - 4, 4, 4, COLOUR_MARKER);
}

int PcviewMain(int argc, const char* const argv[]) {
  bool printKeys = argc >= 2 && std::strcmp(argv[1], "-k") == 0;
  if (printKeys) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  char* end = nullptr;
  long requested = std::strtol(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || requested < 0 || requested > SCREEN_MODE_COUNT - 1) {
    std::fprintf(stderr, "pcview: '%s' is not a screen mode 0..%d\n", argv[1], SCREEN_MODE_COUNT - 1);
    return 2;
  }
  RGBPALETTE palette;
  TestPalette(palette);
  if (argc == 3) {
    COLORTABLE table;
    if (!table.Load(argv[2]) || table.GetPalette() == nullptr) {
      std::fprintf(stderr, "pcview: %s: %s\n", argv[2],
                   UnreadableReason(argv[2], "a colour-table file").c_str());
      return 1;
    }
    palette = *table.GetPalette();
  }
  // The keyboard first, so that no key typed once the screen shows is missed.
  keyboardInput.Init();
  uint8_t wasDown[INPUT::KEY_COUNT] = {};
  if (printKeys)
    InstallKeyLogger();
  int mode = static_cast<int>(requested);
  if (!grafix.SetDisplay(&mode)) {
    keyboardInput.DeInit();
    std::fprintf(stderr, "pcview: the display refused screen mode %d\n", mode);
    return 1;
  }
  grafix.SetPalette(1, &palette);
  IMAGE screen;
  if (!screen.Create(IMAGE_FORMAT_8BIT, grafix.GetWidth(1), grafix.GetHeight(1))) {
    keyboardInput.DeInit();
    grafix.ResetDisplay();
    std::fprintf(stderr, "pcview: no memory for the picture\n");
    return 1;
  }
  long frames = 0;
  while (!keyboardInput.IsKeyDown(1)) {
    ++frames;
    if (printKeys)
      PrintKeys(wasDown);
    DrawPicture(screen, frames);
    grafix.DisplayImage(1, &screen, 0, 0, screen.GetWidth(), screen.GetHeight(), 0, 0);
  }
  if (printKeys)
    PrintKeys(wasDown);
  keyboardInput.DeInit();
  grafix.ResetDisplay();
  std::printf("%ld frames shown.\n", frames);
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  HOSTOPTIONS options;
  HOSTPARSERESULT parsed = ParseHostOptions(argc, argv, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "pcview: %s (see --help)\n", parsed.error.c_str());
    return 2;
  }
  std::string error;
  if (!CheckNoRendererOptions(options, error)) {
    std::fprintf(stderr, "pcview: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? (std::string(kUsage) + HostOptionsHelp()).c_str()
                            : (std::string("pcview ") + CORV_VERSION + "\n").c_str(),
               stdout);
    return 0;
  }
  return RunOnHost(options, &PcviewMain, parsed.programArgs, "pcview");
}
