// imgconv: converts pictures among BMP, PCX, GIF and PNG, writes a picture's
// palette as a RIFF or JASC palette file, and describes picture files.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/bmpfiletool.h"
#include "imageio/colorreducer.h"
#include "imageio/giffiletool.h"
#include "imageio/pcxfiletool.h"
#include "imageio/pngfiletool.h"
#include "imageio/truecolorimage.h"
#include "platform/filereason.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "platform/version.h"

namespace {

// Converts a picture, writes out its palette, or describes a series of pictures. main parses the
// arguments, refuses options that conflict and runs one of Convert, WritePalette and Info.
// Pictures come in through LoadPicture, which fills a PICTURE with palette indices, the palette
// and what the file's headers said. A picture that the indexed readers do not take is decoded in
// true colour and reduced to 256 colours; its original pixels stay in the PICTURE so that Convert
// can reduce them afresh. Loading problems travel as strings, "" meaning success, until a command
// prints them and picks the exit status.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: imgconv [OPTIONS] SOURCE [TARGET]\n"
    "Converts pictures among BMP, PCX, GIF and PNG, writes a picture's palette as\n"
    "a palette file, or describes pictures.\n"
    "\n"
    "  imgconv SOURCE TARGET                      convert SOURCE into TARGET\n"
    "  imgconv --palette riff|jasc SOURCE TARGET  write the palette of SOURCE\n"
    "  imgconv --info SOURCE...                   type, size and palette of each SOURCE\n"
    "\n"
    "Options:\n"
    "  -t, --to FORMAT       bmp, pcx, gif or png: the format of TARGET (by default\n"
    "                        its extension tells: .bmp, .pcx, .gif or .png)\n"
    "  -p, --palette FORMAT  riff or jasc: write the palette instead of the picture\n"
    "  -i, --info            describe the pictures instead of converting them\n"
    "  -c, --colors N        reduce the picture to at most N colours (2 to 256)\n"
    "  -d, --dither          dither where colours are reduced\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "SOURCE is a BMP (1, 4 or 8 bits), PCX (256 colours, or 2 to 16 in planes), GIF\n"
    "(its first image) or PNG file (paletted, or grey or colour with at most 256\n"
    "colours, such as the captures of the headless screen); for --palette it may\n"
    "also be a RIFF or JASC palette file. PNG of more colours, JPEG and 24- or\n"
    "32-bit BMP pictures are reduced to 256 colours (or --colors). BMP, PCX and GIF are written with 8 bits\n"
    "per pixel and 256 palette entries, PNG as a paletted 8-bit file. TARGET is\n"
    "written under a temporary name beside it and renamed once complete, so it is\n"
    "never left half written.\n"
    "Exit status: 0 done, 1 failure, 2 wrong usage.\n";

// NONE has two meanings: in OPTIONS::to it says that --to was not given, and from FormatByName
// that the name is not known.
enum class FORMAT { NONE, BMP, PCX, GIF, PNG };

struct OPTIONS {
  std::vector<std::string> files;
  FORMAT to = FORMAT::NONE;
  // 0 means that a picture is wanted; main tests for it to choose between Convert and
  // WritePalette.
  int paletteFormat = 0; // PALETTEFILE_RIFF or PALETTEFILE_JASC
  bool info = false;
  bool help = false;
  bool version = false;
  int colors = 0; // 0: as many as the picture has, up to 256
  bool dither = false;
};

// A picture as loaded, with what the file said about itself.
struct PICTURE {
  IMAGE image;
  RGBPALETTE palette;
  std::string description;  // the file's type and layout
  int paletteEntries = 0;   // entries the file defined
  std::string paletteFrom;  // where those came from, when it matters
  // Its width is 0 for a picture that an indexed reader took. Convert relies on this to know
  // whether original pixels are at hand.
  TRUECOLORIMAGE trueColor; // the pixels before reduction, for true-colour files
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "imgconv: %s (see imgconv --help)\n", message.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "imgconv: %s\n", message.c_str());
  return kExitFailure;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

FORMAT FormatByName(const std::string& name) {
  std::string n = Lower(name);
  return n == "bmp"   ? FORMAT::BMP
         : n == "pcx" ? FORMAT::PCX
         : n == "gif" ? FORMAT::GIF
         : n == "png" ? FORMAT::PNG
                      : FORMAT::NONE;
}

FORMAT FormatOfTarget(const std::string& path) {
  // A dot in a folder name starts no extension: "shots.gif/title" has none and needs --to.
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return FORMAT::NONE;
  return FormatByName(path.substr(dot + 1));
}

// Returns "" or a message.
std::string ParseOptions(int argc, char* argv[], OPTIONS& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    // Steps i over the value, so the loop does not meet it again as an option or file name. At the
    // end of the arguments it returns false and leaves i alone.
    auto next = [&]() -> bool {
      if (i + 1 >= argc)
        return false;
      value = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "-i" || a == "--info") {
      o.info = true;
    } else if (a == "-t" || a == "--to") {
      if (!next())
        return a + " needs a format";
      o.to = FormatByName(value);
      if (o.to == FORMAT::NONE)
        return "unknown format " + value + " (bmp, pcx, gif or png)";
    } else if (a == "-c" || a == "--colors") {
      char* end = nullptr;
      if (!next())
        return a + " needs a number";
      long n = std::strtol(value.c_str(), &end, 10);
      // Overflow needs no errno test, as strtol then returns the largest or smallest long, which
      // the range refuses. "16x" fails on *end, and an empty value on end not having moved.
      if (end == value.c_str() || *end != '\0' || n < 2 || n > 256)
        return a + " needs a number from 2 to 256";
      o.colors = static_cast<int>(n);
    } else if (a == "-d" || a == "--dither") {
      o.dither = true;
    } else if (a == "-p" || a == "--palette") {
      if (!next())
        return a + " needs a palette format";
      value = Lower(value);
      if (value != "riff" && value != "jasc")
        return "unknown palette format " + value + " (riff or jasc)";
      o.paletteFormat = value == "riff" ? PALETTEFILE_RIFF : PALETTEFILE_JASC;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      o.files.push_back(a);
    }
  }
  return "";
}

// Besides returning the text, this fills paletteEntries and, for some types, paletteFrom; Info
// leaves out the "from" part when that stays empty. It must run after a successful LoadImage,
// since it reports what the reader found in the headers.
std::string Describe(IMAGEFILETOOL* tool, PICTURE& p) {
  char text[256];
  if (auto* bmp = dynamic_cast<BMPFILETOOL*>(tool)) {
    const auto& info = bmp->GetInfoHeader();
    const char* method = info.compression == 1 ? "RLE8" : info.compression == 2 ? "RLE4" : "uncompressed";
    std::snprintf(text, sizeof(text), "BMP, %d-byte header, %d bits, %s%s", static_cast<int>(info.size),
                  info.bitCount, method, info.height < 0 ? ", top row first" : "");
    p.paletteEntries = bmp->GetPaletteEntries();
  } else if (auto* pcx = dynamic_cast<PCXFILETOOL*>(tool)) {
    const uint8_t* h = pcx->GetHeader();
    // The window's corner is stored as two 16-bit numbers, low byte first. Bytes 10h 01h make
    // 0110h, or 272; the cast to int16_t lets FFh FFh print as -1 instead of 65535.
    std::snprintf(text, sizeof(text),
                  "PCX version %d, %d bit%s x %d plane%s, %d bytes per line, window at (%d, %d)", h[1],
                  pcx->GetBitsPerPixel(), pcx->GetBitsPerPixel() == 1 ? "" : "s", pcx->GetPlanes(),
                  pcx->GetPlanes() == 1 ? "" : "s", pcx->GetBytesPerLine(),
                  static_cast<int16_t>(h[4] | (h[5] << 8)), static_cast<int16_t>(h[6] | (h[7] << 8)));
    p.paletteEntries = pcx->GetBitsPerPixel() == 8 ? 256 : 16;
    p.paletteFrom = pcx->GetBitsPerPixel() == 8 ? "the table at the end" : "the header";
  } else if (auto* gif = dynamic_cast<GIFFILETOOL*>(tool)) {
    const auto& screen = gif->GetScreenDescriptor();
    const auto& image = gif->GetImageDescriptor();
    std::snprintf(text, sizeof(text),
                  "GIF %s, screen %d x %d, first image at (%d, %d)%s, minimum code size %d",
                  gif->GetSignature() + 3, screen.width, screen.height, image.left, image.top,
                  image.IsInterlaced() ? ", interlaced" : "", gif->GetMinCodeSize());
    // With both tables present, the local one lies over the global one, so the larger count is
    // reported: 16 local colours over 256 global ones still leave 256 entries defined.
    p.paletteEntries = std::max(screen.NumColors(), image.NumColors());
    p.paletteFrom = image.IsLCT()
                        ? (screen.IsGCT() ? "the local table over the global one" : "the local table")
                        : (screen.IsGCT() ? "the global table" : "no table");
  } else if (auto* png = dynamic_cast<PNGFILETOOL*>(tool)) {
    std::snprintf(text, sizeof(text), "PNG, %s, %d bits", png->GetKind().c_str(), png->GetBitDepth());
    p.paletteEntries = png->GetPaletteEntries();
    if (png->GetKind() != "paletted")
      p.paletteFrom = png->GetKind() == "grey" ? "a grey ramp" : "the colours in the order they appear";
  } else {
    return "";
  }
  return text;
}

// Why a file of a known type did not load, as far as its headers tell.
std::string Why(IMAGEFILETOOL* tool) {
  // Called after LoadImage has failed, so it can judge just by what the reader had stored by then.
  // The signature and header size are tested first, because the bit count and compression mean
  // nothing in damaged headers. Cases that no test singles out get the general answer at the end.
  if (auto* bmp = dynamic_cast<BMPFILETOOL*>(tool)) {
    const auto& info = bmp->GetInfoHeader();
    if (bmp->GetFileHeader().signature != BMPFILETOOL::SIGNATURE || info.size == 0)
      return "damaged headers";
    if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8)
      return std::to_string(info.bitCount) + " bits per pixel (1, 4 and 8 are read)";
    if (info.compression > 2)
      return "compression method " + std::to_string(info.compression) + " (none, RLE8 and RLE4 are read)";
  } else if (auto* pcx = dynamic_cast<PCXFILETOOL*>(tool)) {
    if (pcx->GetBitsPerPixel() == 8 && pcx->GetPlanes() != 1)
      return std::to_string(pcx->GetPlanes()) + " planes of 8 bits (true colour is not read)";
  } else if (auto* gif = dynamic_cast<GIFFILETOOL*>(tool)) {
    if (gif->GetImageDescriptor().separator == 0)
      return "no image in the file";
  }
  return "damaged, or too large";
}

// Returns "" or a message.
std::string LoadPicture(const std::string& path, PICTURE& p) {
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  if (file == nullptr)
    return path + ": " + FileOpenProblem(path);
  std::unique_ptr<IMAGEFILETOOL> tool;
  // PNG is recognised separately from the types that grafix tells apart. For a file of neither
  // kind tool may end up null, which the branches below test before using it.
  if (PNGFILETOOL::IsPNG(file))
    tool = std::make_unique<PNGFILETOOL>(file);
  else
    tool.reset(IMAGEFILETOOL::Create(grafix.GetImageFileType(file), file));
  std::string error;
  std::memset(p.palette.GetEntry(), 0, PALETTE_BYTES); // entries a file leaves out are black
  // A file in a true-colour form is still offered to the indexed reader first, if there is one.
  // The decoder and the reducer step in when no reader exists or the reader refuses the file, as
  // with a PNG of more than 256 colours.
  const TRUECOLORKIND trueColor = TRUECOLORIMAGE::Detect(file);
  if (trueColor != TRUECOLORKIND::NONE && (tool == nullptr || !tool->LoadImage(&p.image, &p.palette))) {
    // Beyond what the system's readers take: decoded in true colour and
    // reduced to 256 colours.
    std::string why;
    if (!p.trueColor.Load(file))
      error = "cannot read " + path + ": " + p.trueColor.GetError();
    else if (!COLORREDUCER::Reduce(p.trueColor, 256, false, &p.image, &p.palette, &why))
      error = "cannot reduce " + path + ": " + why;
    else {
      p.description = p.trueColor.GetDescription();
      p.paletteEntries = 256;
      // WasExact is static and takes no picture, so it has to be asked before another Reduce runs.
      p.paletteFrom =
          COLORREDUCER::WasExact() ? "the colours in the order they appear" : "the colour reducer";
    }
  } else if (tool == nullptr) {
    error = path + ": is damaged or not a BMP, PCX, GIF, PNG or JPEG file";
  } else if (!tool->LoadImage(&p.image, &p.palette)) {
    auto* png = dynamic_cast<PNGFILETOOL*>(tool.get());
    error = "cannot read " + path + ": " + (png != nullptr ? png->GetError() : Why(tool.get()));
  } else {
    p.description = Describe(tool.get(), p);
  }
  // The tool was built on this FILE pointer, so it is destroyed before the file is closed. For the
  // same reason the branches above set error instead of returning.
  tool.reset();
  fileSystem.Close(file);
  return error;
}

int IsPaletteFile(const std::string& path) {
  // A file that cannot be opened counts as no palette file. WritePalette then tries it as a
  // picture, and LoadPicture reports why it would not open.
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  if (file == nullptr)
    return 0;
  char magic[8] = {};
  size_t got = std::fread(magic, 1, sizeof(magic), file);
  fileSystem.Close(file);
  // Files shorter than 8 bytes are ruled out. "RIFF" is just the container's mark, so other RIFF
  // files pass too, and it is left to LoadPalette to accept or refuse them.
  return got == 8 && (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "JASC-PAL", 8) == 0);
}

int Info(const std::vector<std::string>& files) {
  int status = kExitOk;
  for (const std::string& path : files) {
    PICTURE p;
    std::string error = LoadPicture(path, p);
    if (!error.empty()) {
      // Failure is called for its message; its return value is kept by hand in status, so one bad
      // file does not stop the others but still makes the exit status 1.
      Failure(error);
      status = kExitFailure;
      continue;
    }
    int width = p.image.GetWidth(), height = p.image.GetHeight();
    bool used[256] = {};
    for (int y = 0; y < height; ++y) {
      // A pixel is one byte, so it cannot index past the 256 flags of used.
      const uint8_t* row = p.image.SetOffset(0, y);
      for (int x = 0; x < width; ++x)
        used[row[x]] = true;
    }
    // The flags are walked upwards, so the first one set fixes lowest and the last one set remains
    // as highest. Pixels of 3, 7 and 200 give 3 values, 3 to 200.
    int distinct = 0, lowest = -1, highest = -1;
    for (int v = 0; v < 256; ++v)
      if (used[v]) {
        ++distinct;
        highest = v;
        if (lowest < 0)
          lowest = v;
      }
    std::printf("%s: %d x %d, %s\n", path.c_str(), width, height, p.description.c_str());
    std::printf("  palette: %d entr%s%s%s; the pixels use %d value%s, %d to %d\n", p.paletteEntries,
                p.paletteEntries == 1 ? "y" : "ies", p.paletteFrom.empty() ? "" : " from ",
                p.paletteFrom.c_str(), distinct, distinct == 1 ? "" : "s", lowest, highest);
  }
  return status;
}

int WritePalette(const OPTIONS& o) {
  const std::string& source = o.files[0];
  const std::string& target = o.files[1];
  RGBPALETTE palette;
  if (IsPaletteFile(source)) {
    if (!grafix.LoadPalette(source.c_str(), &palette))
      return Failure("cannot read the palette file " + source);
  } else {
    PICTURE p;
    std::string error = LoadPicture(source, p);
    if (!error.empty())
      return Failure(error);
    palette = p.palette;
  }
  if (!grafix.SavePalette(target.c_str(), &palette, o.paletteFormat))
    return Failure("cannot write " + target + FILESYSTEM::GetReasonText());
  std::printf("wrote %s\n", target.c_str());
  return kExitOk;
}

int Convert(const OPTIONS& o) {
  const std::string& source = o.files[0];
  const std::string& target = o.files[1];
  // --to wins over the extension, so a target such as "title.dat" can be written with --to png.
  FORMAT format = o.to != FORMAT::NONE ? o.to : FormatOfTarget(target);
  if (format == FORMAT::NONE)
    return UsageError("cannot tell the format of " + target + " from its name; give --to");
  PICTURE p;
  std::string error = LoadPicture(source, p);
  if (!error.empty())
    return Failure(error);
  // --dither alone acts just on true-colour sources: it replaces the undithered reduction made by
  // LoadPicture with a dithered one to 256 colours. An indexed picture already fits in 256
  // colours, so without --colors it is left as it is.
  if (o.colors != 0 || (o.dither && p.trueColor.GetWidth() > 0)) {
    // A picture of the system's own formats is reduced from its colours, a
    // true-colour one from its original pixels.
    if (p.trueColor.GetWidth() == 0 && !p.trueColor.SetFromIndexed(&p.image, &p.palette))
      return Failure("cannot reduce " + source + ": " + p.trueColor.GetError());
    // SetFromIndexed above reads this palette, so it must not be cleared any earlier. Clearing
    // keeps old colours from surviving in entries that a smaller reduction does not set.
    std::memset(p.palette.GetEntry(), 0, PALETTE_BYTES);
    if (!COLORREDUCER::Reduce(p.trueColor, o.colors != 0 ? o.colors : 256, o.dither, &p.image, &p.palette,
                              &error))
      return Failure("cannot reduce " + source + ": " + error);
  }
  int width = p.image.GetWidth(), height = p.image.GetHeight();
  if (format == FORMAT::PNG) {
    // The PNG writer works on an open file, so FILEREPLACE supplies one and learns from the
    // lambda's result whether the picture was saved. The other formats go through
    // grafix.SaveImage, which takes the target's name.
    error = FILEREPLACE::Write(target, [&](FILE* file) {
      PNGFILETOOL png(file);
      return png.SaveImage(&p.image, 0, 0, width, height, &p.palette) != 0;
    });
  } else {
    int type = format == FORMAT::BMP ? IMAGEFILE_BMP : format == FORMAT::PCX ? IMAGEFILE_PCX : IMAGEFILE_GIF;
    if (!grafix.SaveImage(target.c_str(), &p.image, type, 0, 0, width, height, &p.palette))
      error = "cannot write " + target + FILESYSTEM::GetReasonText();
  }
  // The hint about the size is added just when a side is over the limit, as a PCX file can fail to
  // be written for other reasons too.
  if (!error.empty())
    return Failure(error + (format == FORMAT::PCX && (width > 32767 || height > 32767)
                                ? " (PCX holds at most 32767 pixels a side)"
                                : ""));
  std::printf("wrote %s\n", target.c_str());
  return kExitOk;
}

} // namespace

int main(int argc, char* argv[]) {
  OPTIONS o;
  std::string error = ParseOptions(argc, argv, o);
  if (!error.empty())
    return UsageError(error);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("imgconv %s\n", CORV_VERSION);
    return kExitOk;
  }
  // Handled before the count of files is checked, because --info takes one or more files while the
  // other commands need two.
  if (o.info) {
    if (o.files.empty())
      return UsageError("--info needs at least one file");
    if (o.paletteFormat != 0 || o.to != FORMAT::NONE)
      return UsageError("--info takes no --to or --palette");
    return Info(o.files);
  }
  // WritePalette and Convert read files[0] and files[1] without a check of their own, so this test
  // must stay ahead of both.
  if (o.files.size() != 2)
    return UsageError("give a SOURCE and a TARGET");
  if (o.paletteFormat != 0) {
    if (o.to != FORMAT::NONE)
      return UsageError("--palette and --to do not go together");
    return WritePalette(o);
  }
  return Convert(o);
}
