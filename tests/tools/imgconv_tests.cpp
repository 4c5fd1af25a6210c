// The imgconv tool, run as a program: conversions among BMP, PCX, GIF and
// PNG keep every pixel and colour, palettes come out as palette files, the
// target is never left half written, and PNG files agree with Pillow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "tests/support/testsupport.h"

using testsupport::FreshDir;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempPath;
using testsupport::WriteFile;

namespace {

const std::string kTool = CORV_IMGCONV_EXE;

// 37 x 11 with every value from 0 to 255 somewhere, and a palette whose
// entries all differ.
void MakePicture(IMAGE& image, RGBPALETTE& palette) {
  // The odd width matters: in formats that pad their rows, a writer or reader that forgets the
  // padding would shift the following rows. The last pixel, x = 36 and y = 10, gets 396 + 370 =
  // 766, which the mask reduces to 254.
  image.Create(1, 37, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x)
      image.SetOffset(x, y)[0] = static_cast<uint8_t>((x * 11 + y * 37) & 0xFF);
  // Red alone makes the entries distinct. Green wraps at 256, so entry 100 is (100, 300 - 256 =
  // 44, 155). Distinct entries let a palette that is shifted, reordered or has its channels
  // exchanged show up in a comparison.
  for (int i = 0; i < 256; ++i) {
    palette.GetEntry()[3 * i] = static_cast<uint8_t>(i);
    palette.GetEntry()[3 * i + 1] = static_cast<uint8_t>(i * 3);
    palette.GetEntry()[3 * i + 2] = static_cast<uint8_t>(255 - i);
  }
}

// Gathers the palette indices from the top row down, asking SetOffset for each row's start and
// taking only the width in bytes. Whatever lies between rows in memory therefore stays out of the
// comparison.
std::string Pixels(IMAGE& image) {
  std::string bytes;
  for (int y = 0; y < image.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(image.SetOffset(0, y)), static_cast<size_t>(image.GetWidth()));
  return bytes;
}

// Loads a BMP, PCX or GIF file, or a PNG file through imgconv into BMP.
bool LoadAny(const std::string& path, IMAGE& image, RGBPALETTE& palette) {
  // A PNG file is first converted beside itself, "x.png" to "x.png.bmp", so the added name cannot
  // replace a result under test. This checks the tool's PNG files with its own PNG reader; the
  // Pillow test below gives the independent view.
  std::string file = path;
  // The length test comes first because size() - 4 would wrap around for a shorter name. Only a
  // lower-case ".png" is recognised.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
    file = path + ".bmp";
    if (RunProgram(kTool, {path, file}).status != 0)
      return false;
  }
  return grafix.LoadImage(file.c_str(), &image, &palette) != 0;
}

} // namespace

TEST(Imgconv, HelpAndUsageErrors) {
  auto help = RunProgram(kTool, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: imgconv"), std::string::npos);
  // The message is a fragment that must occur in the error output; the status is 2 for each case.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The test creates none of these files, so each complaint has to come from checking the command
  // line, before a source is opened.
  const Case cases[] = {
      {{}, "give a SOURCE and a TARGET"},
      {{"a.bmp"}, "give a SOURCE and a TARGET"},
      {{"a.bmp", "b.bmp", "c.bmp"}, "give a SOURCE and a TARGET"},
      {{"--frobnicate", "a", "b"}, "unknown option --frobnicate"},
      {{"--to", "tiff", "a", "b"}, "unknown format tiff"},
      {{"--to"}, "--to needs a format"},
      {{"--palette", "act", "a", "b"}, "unknown palette format act"},
      {{"a.bmp", "b.tga"}, "cannot tell the format of b.tga"},
      {{"a.bmp", "noextension"}, "cannot tell the format of noextension"},
      {{"--info"}, "--info needs at least one file"},
      {{"--palette", "riff", "--to", "bmp", "a", "b"}, "--palette and --to do not go together"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(kTool, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  }
}

TEST(Imgconv, ConvertsAmongEveryFormat) {
  std::string dir = FreshDir("imgconv-convert");
  IMAGE image;
  RGBPALETTE palette;
  MakePicture(image, palette);
  const std::vector<std::string> formats = {"bmp", "pcx", "gif", "png"};
  // This first file is written by the graphics library directly, so at least one source does not
  // depend on the tool.
  ASSERT_EQ(grafix.SaveImage((dir + "/start.bmp").c_str(), &image, IMAGEFILE_BMP, 0, 0, 37, 11, &palette), 1);
  for (const std::string& from : formats) {
    std::string source = dir + "/source." + from;
    // The source in each format is made from start.bmp by the tool, and the inner loop then
    // converts it to all four formats, its own included: 16 pairs.
    ASSERT_EQ(RunProgram(kTool, {dir + "/start.bmp", source}).status, 0) << from;
    for (const std::string& to : formats) {
      SCOPED_TRACE(from + " to " + to);
      std::string target = dir + "/from-" + from + "." + to;
      auto run = RunProgram(kTool, {source, target});
      ASSERT_EQ(run.status, 0) << run.error;
      IMAGE back;
      RGBPALETTE backPalette;
      ASSERT_TRUE(LoadAny(target, back, backPalette));
      // Compared as a truth value, so that a failure does not print hundreds of raw bytes. Indices
      // and palette are both checked: equal colours under renumbered indices would fail.
      EXPECT_TRUE(Pixels(back) == Pixels(image));
      EXPECT_TRUE(backPalette.IsIdentical(palette));
    }
  }
  // --to wins over the name.
  ASSERT_EQ(RunProgram(kTool, {"--to", "gif", dir + "/start.bmp", dir + "/picture.dat"}).status, 0);
  EXPECT_EQ(ReadFile(dir + "/picture.dat").substr(0, 6), "GIF87a");
  // Here the name does suggest a format, and the option must still win. The format name is also
  // accepted in upper case.
  ASSERT_EQ(RunProgram(kTool, {"-t", "PCX", dir + "/start.bmp", dir + "/picture.BMP"}).status, 0);
  // A PCX file starts with the byte 0x0A, whereas a BMP file would start with the letter B.
  EXPECT_EQ(ReadFile(dir + "/picture.BMP")[0], '\x0A');
}

TEST(Imgconv, FixturePicturesConvertUnchanged) {
  CORV_REQUIRE_FIXTURES();
  std::string dir = FreshDir("imgconv-fixtures");
  const std::string fixtures = testsupport::FixturesDir();
  // Small files with awkward layouts, such as run-length coded rows, an odd line length, and
  // separate colour planes with a shifted origin.
  for (const char* name :
       {"real/gif/hopper_resized.gif", "real/bmp/g/pal4rle.bmp", "real/pcx/odd_stride.pcx",
        "generated/pcx/netpbm_16col_4planes_origin3_2_5x3.pcx", "real/gif/issue_2811.gif"}) {
    SCOPED_TRACE(name);
    IMAGE original;
    RGBPALETTE originalPalette;
    // The library's own reading of the fixture is the reference, so what is tested is that
    // conversion adds no change to it.
    ASSERT_EQ(grafix.LoadImage((fixtures + "/" + name).c_str(), &original, &originalPalette), 1);
    for (const char* to : {"bmp", "pcx", "gif", "png"}) {
      // The same four names serve each fixture, so from the second one on an existing target has
      // to be replaced.
      std::string target = dir + "/out." + to;
      ASSERT_EQ(RunProgram(kTool, {fixtures + "/" + name, target}).status, 0) << to;
      IMAGE back;
      RGBPALETTE backPalette;
      ASSERT_TRUE(LoadAny(target, back, backPalette)) << to;
      // The index values themselves must survive, not only the colours they stand for.
      EXPECT_TRUE(Pixels(back) == Pixels(original)) << to;
    }
  }
}

TEST(Imgconv, TargetIsNeverLeftHalfWritten) {
  std::string dir = FreshDir("imgconv-replace");
  WriteFile(dir + "/target.gif", "old contents");
  // The letters BM pass for a BMP signature, so the file is taken for a picture and fails only
  // when its contents are read.
  WriteFile(dir + "/notapicture.bmp", "BM but nothing more");
  auto run = RunProgram(kTool, {dir + "/notapicture.bmp", dir + "/target.gif"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("cannot read"), std::string::npos) << run.error;
  EXPECT_EQ(ReadFile(dir + "/target.gif"), "old contents");
  // A target the writer refuses (a PCX of more than 32767 pixels across).
  IMAGE wide;
  // At 40000 pixels the width is above 32767 but still fits a BMP file and the 16-bit width of a
  // GIF file. So the source is valid and the refusal comes from the PCX writer.
  wide.Create(1, 40000, 1);
  wide.Clear(3);
  RGBPALETTE palette;
  ASSERT_EQ(grafix.SaveImage((dir + "/wide.bmp").c_str(), &wide, IMAGEFILE_BMP, 0, 0, 40000, 1, &palette), 1);
  // The second failure happens while writing, after the source has been read. The old target must
  // survive that stage as well.
  WriteFile(dir + "/wide.pcx", "old contents");
  run = RunProgram(kTool, {dir + "/wide.bmp", dir + "/wide.pcx"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("32767"), std::string::npos) << run.error;
  EXPECT_EQ(ReadFile(dir + "/wide.pcx"), "old contents");
  // The same source converts to GIF, which shows that the PCX refusal was about the format and not
  // about the picture.
  EXPECT_EQ(RunProgram(kTool, {dir + "/wide.bmp", dir + "/wide.gif"}).status, 0);
  // The whole listing is compared, so a leftover under any name fails. ListDir has to give the
  // names sorted for this to match.
  EXPECT_EQ(testsupport::ListDir(dir),
            (std::vector<std::string>{"notapicture.bmp", "target.gif", "wide.bmp", "wide.gif", "wide.pcx"}))
      << "no temporary file is left behind";
  // With no folder to write in, the result is status 1, a file failure, and not the 2 of a usage
  // error.
  EXPECT_EQ(RunProgram(kTool, {dir + "/wide.bmp", dir + "/no/such/folder/x.gif"}).status, 1);
}

TEST(Imgconv, PalettesToPaletteFiles) {
  std::string dir = FreshDir("imgconv-palette");
  IMAGE image;
  RGBPALETTE palette;
  MakePicture(image, palette);
  ASSERT_EQ(grafix.SaveImage((dir + "/p.gif").c_str(), &image, IMAGEFILE_GIF, 0, 0, 37, 11, &palette), 1);
  ASSERT_EQ(RunProgram(kTool, {"--palette", "riff", dir + "/p.gif", dir + "/p.pal"}).status, 0);
  // A RIFF palette of 256 entries has 24 bytes of headers and 4 bytes for each entry: 24 + 256 x 4
  // = 1048.
  EXPECT_EQ(ReadFile(dir + "/p.pal").size(), 1048u);
  // A palette file is a source too: RIFF into JASC.
  ASSERT_EQ(RunProgram(kTool, {"-p", "JASC", dir + "/p.pal", dir + "/p-jasc.pal"}).status, 0);
  // Nineteen characters hold the three header lines and the first digit of entry 0, whose red is
  // 0. Lines end in a plain newline.
  EXPECT_EQ(ReadFile(dir + "/p-jasc.pal").substr(0, 19), "JASC-PAL\n0100\n256\n0");
  // The JASC file was made from the RIFF file, so its match with the starting palette covers both
  // steps. No component may lose low bits on the way.
  for (const char* name : {"/p.pal", "/p-jasc.pal"}) {
    RGBPALETTE back;
    ASSERT_EQ(grafix.LoadPalette((dir + name).c_str(), &back), 1) << name;
    EXPECT_TRUE(back.IsIdentical(palette)) << name;
  }
}

TEST(Imgconv, InfoDescribesFiles) {
  CORV_REQUIRE_FIXTURES();
  const std::string f = testsupport::FixturesDir();
  // The missing file stands second on purpose of the check: the files after it must still be
  // described, although the status becomes 1.
  auto run =
      RunProgram(kTool, {"--info", f + "/generated/gif/pil_87a_interlaced_40x33.gif", f + "/missing.gif",
                         f + "/real/bmp/g/pal8rle.bmp", f + "/real/pcx/pil184.pcx"});
  EXPECT_EQ(run.status, 1) << "one file is missing";
  EXPECT_NE(run.error.find("missing.gif"), std::string::npos);
  // Fragments of the report, the first two cut off before the number of values the pixels use. In
  // the third, 447 pixels at 1 bit take 55.875 bytes, so 56 bytes per line is the rounded-up
  // figure.
  const char* expected[] = {
      "pil_87a_interlaced_40x33.gif: 40 x 33, GIF 87a, screen 40 x 33, first image at (0, 0), interlaced, "
      "minimum code size 8\n  palette: 16 entries from the global table; the pixels use ",
      "pal8rle.bmp: 127 x 64, BMP, 40-byte header, 8 bits, RLE8\n  palette: 252 entries; the pixels use ",
      "pil184.pcx: 447 x 144, PCX version 5, 1 bit x 1 plane, 56 bytes per line, window at (1, 1)\n"
      "  palette: 16 entries from the header; the pixels use 2 values, 0 to 1\n",
  };
  for (const char* e : expected)
    EXPECT_NE(run.output.find(e), std::string::npos) << e << "\nin:\n" << run.output;
}

TEST(Imgconv, PngFilesAgreeWithPillow) {
  std::string why;
  // Without Pillow there is nothing to compare with, so the test is skipped and gives the reason
  // that HavePillow put into the string.
  if (!testsupport::HavePillow(why))
    GTEST_SKIP() << why;
  std::string dir = FreshDir("imgconv-png");
  // Pillow writes PNG files of every kind imgconv reads (a paletted 8-bit
  // file with a pixel aspect like the screen captures, 1- and 4-bit indices,
  // 16-bit grey, colours with and without alpha, interlaced), plus one with
  // too many colours; for each, NAME.rgb holds its colours as Pillow sees them.
  const char* script = R"(
import sys
from PIL import Image
d = sys.argv[1]
w, h = 29, 13
def make(mode, colours):
    im = Image.new('P', (w, h))
    im.putpalette([(i * 37) % 256 for i in range(768)])
    im.putdata([(x * 7 + y * 3) % colours for y in range(h) for x in range(w)])
    return im if mode == 'P' else im.convert(mode)
cases = {
    'capture': (make('P', 256), {'dpi': (5, 6)}),
    'bits4': (make('P', 16), {'bits': 4}),
    'bits1': (make('P', 2), {'bits': 1}),
    'rgb': (make('RGB', 200), {}),
    'rgba': (make('RGBA', 100), {}),
    'interlaced': (make('RGB', 64), {'interlace': 1}),
}
for name, (im, options) in cases.items():
    im.save(d + '/' + name + '.png', **options)
    with Image.open(d + '/' + name + '.png') as back:
        open(d + '/' + name + '.rgb', 'wb').write(back.convert('RGB').tobytes())
# 16-bit grey: v * 257 is grey v (Pillow's own conversion of such files clips
# instead of scaling, so the expected colours come from the 8-bit picture).
grey = make('L', 256)
deep = Image.new('I;16', (w, h))
deep.putdata([v * 257 for v in grey.getdata()])
deep.save(d + '/grey16.png')
open(d + '/grey16.rgb', 'wb').write(grey.convert('RGB').tobytes())
many = Image.new('RGB', (300, 1))
many.putdata([(x, x // 2, 7) for x in range(300)])
many.save(d + '/many.png')
)";
  // With -c the folder after the script arrives as sys.argv[1].
  auto made = RunProgram(testsupport::DEBIAN_PYTHON, {"-c", script, dir});
  ASSERT_EQ(made.status, 0) << made.error;
  // These names must match the files the script saves. The picture with too many colours is left
  // out, as reduction may change its colours, and is checked separately.
  for (const char* name : {"capture", "bits4", "bits1", "grey16", "rgb", "rgba", "interlaced"}) {
    SCOPED_TRACE(name);
    std::string png = dir + "/" + name + ".png";
    // The BMP file lets the graphics library load the result without a PNG reader of its own.
    auto run = RunProgram(kTool, {png, png + ".bmp"});
    ASSERT_EQ(run.status, 0) << run.error;
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_EQ(grafix.LoadImage((png + ".bmp").c_str(), &image, &palette), 1);
    std::string rgb;
    // Turns indices into colours, because the tool may number its palette differently from Pillow
    // and still show the same picture. The cast to uint8_t is needed: where char is signed, index
    // 200 would become -56 and point before the palette.
    for (char index : Pixels(image))
      rgb.append(reinterpret_cast<const char*>(palette.GetEntry() + 3 * static_cast<uint8_t>(index)), 3);
    EXPECT_TRUE(rgb == ReadFile(dir + "/" + name + ".rgb")) << "colours differ from Pillow's";
  }
  // More than 256 colours: reduced to 256 rather than refused.
  auto many = RunProgram(kTool, {"--info", dir + "/many.png"});
  EXPECT_EQ(many.status, 0) << many.error;
  // Info must say where the palette came from, here from the reducer and not from the file.
  EXPECT_NE(many.output.find("from the colour reducer"), std::string::npos) << many.output;

  // Our PNG files: Pillow sees a paletted picture with our indices and colours.
  IMAGE image;
  RGBPALETTE palette;
  MakePicture(image, palette);
  ASSERT_EQ(grafix.SaveImage((dir + "/ours.bmp").c_str(), &image, IMAGEFILE_BMP, 0, 0, 37, 11, &palette), 1);
  // The other direction: a PNG file written by the tool and judged by Pillow alone.
  ASSERT_EQ(RunProgram(kTool, {dir + "/ours.bmp", dir + "/ours.png"}).status, 0);
  auto check = RunProgram(testsupport::DEBIAN_PYTHON,
                          {"-c",
                           "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                           "open(sys.argv[1] + '.raw', 'wb').write(bytes(im.getpalette()) + im.tobytes())\n"
                           "print(im.mode, im.size[0], im.size[1])\n",
                           dir + "/ours.png"});
  ASSERT_EQ(check.status, 0) << check.error;
  // Mode P means that the file is stored as a paletted picture; with true colour the indices would
  // be lost.
  EXPECT_EQ(check.output, "P 37 11\n");
  std::string raw = ReadFile(dir + "/ours.png.raw");
  // The script wrote the palette first, 256 x 3 = 768 bytes, and the 37 x 11 = 407 indices after
  // it. Both parts must match the picture exactly, so here renumbering is not allowed.
  EXPECT_TRUE(raw.substr(0, 768) == std::string(reinterpret_cast<const char*>(palette.GetEntry()), 768));
  EXPECT_TRUE(raw.substr(768) == Pixels(image));
}

TEST(Imgconv, HeadlessCapturesComeBackAsTheyShow) {
  std::string why;
  if (!testsupport::HavePillow(why))
    GTEST_SKIP() << why;
  std::string dir = FreshDir("imgconv-captures");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The size the capture must have in pixels, checked after conversion.
    int width, height;
  };
  // The capture paths in the arguments must agree with the name field, from which the loop
  // rebuilds the path. With --capture-square the 200 lines become 240, so the picture is 320 x
  // 240.
  const Case cases[] = {
      {"mode1", {"--frames", "3", "--capture", dir + "/mode1.png", "1"}, 320, 200},
      {"mode1-square",
       {"--frames", "2", "--capture-square", "--capture", dir + "/mode1-square.png", "1"},
       320,
       240},
      {"mode3", {"--frames", "2", "--capture", dir + "/mode3.png", "3"}, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png = dir + "/" + c.name + ".png";
    ASSERT_EQ(RunProgram(CORV_PCVIEW_EXE, c.args).status, 0);
    // Pillow's reading of the capture is the yardstick, so the tool's PNG reader is measured
    // against an independent one.
    auto rgb = RunProgram(testsupport::DEBIAN_PYTHON,
                          {"-c",
                           "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                           "open(sys.argv[1] + '.rgb', 'wb').write(im.convert('RGB').tobytes())\n",
                           png});
    ASSERT_EQ(rgb.status, 0) << rgb.error;
    for (const char* to : {"gif", "bmp", "pcx"}) {
      std::string target = png + "." + to;
      ASSERT_EQ(RunProgram(kTool, {png, target}).status, 0) << to;
      IMAGE image;
      RGBPALETTE palette;
      ASSERT_EQ(grafix.LoadImage(target.c_str(), &image, &palette), 1) << to;
      // Sizes are asserted before the colours are gathered, so a wrong size is reported as such
      // and not as a difference in colours.
      ASSERT_EQ(image.GetWidth(), c.width);
      ASSERT_EQ(image.GetHeight(), c.height);
      std::string colours;
      // Compares colours by looking each index up in the loaded palette, since the three formats
      // need only show the same picture.
      for (char index : Pixels(image))
        colours.append(reinterpret_cast<const char*>(palette.GetEntry() + 3 * static_cast<uint8_t>(index)),
                       3);
      EXPECT_TRUE(colours == ReadFile(png + ".rgb")) << to << ": colours differ from the capture's";
    }
  }
}

TEST(Imgconv, TrueColourPicturesAndColourReduction) {
  CORV_REQUIRE_FIXTURES();
  const std::string f = testsupport::FixturesDir();
  const std::string dir = FreshDir("imgconv-truecolor");
  // A JPEG photo becomes a 256-colour picture; --colors 16 --dither keeps
  // 16; a picture of the system's own formats can be reduced too.
  const struct {
    std::vector<std::string> options;
    std::string source;
    int most; // colours the result may use
  } cases[] = {
      {{}, "/real/truecolor/jpeg/hopper.jpg", 256},
      {{"--colors", "16", "--dither"}, "/real/truecolor/jpeg/hopper.jpg", 16},
      {{"-c", "4"}, "/real/truecolor/png/basn2c16.png", 4},
      {{"--colors", "8"}, "/real/pcx/allegro.pcx", 8},
  };
  // Numbers the targets from out1.bmp on, so that no case can pass on the result of an earlier
  // one.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A copy of the options, to which source and target are added in the order the tool expects.
    std::vector<std::string> args = c.options;
    const std::string target = dir + "/out" + std::to_string(++n) + ".bmp";
    args.push_back(f + c.source);
    args.push_back(target);
    auto run = RunProgram(kTool, args);
    ASSERT_EQ(run.status, 0) << run.error;
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_TRUE(grafix.LoadImage(target.c_str(), &image, &palette));
    bool used[256] = {};
    int count = 0;
    // The loop variable is unsigned, so each value is a valid index from 0 to 255 into the table.
    // Counting indices that occur, and not palette entries, measures what the picture really uses.
    for (unsigned char v : Pixels(image))
      if (!used[v]) {
        used[v] = true;
        ++count;
      }
    EXPECT_LE(count, c.most);
    // The lower bound catches a reducer that throws away too much: with --colors 16 between 8 and
    // 16 values must occur, and a picture of one flat colour would fail.
    EXPECT_GE(count, c.most / 2);
  }
  // A single colour is below what the option accepts, which is a usage error, so the status is 2
  // although the source can be read.
  EXPECT_EQ(
      RunProgram(kTool, {"--colors", "1", f + "/real/truecolor/jpeg/hopper.jpg", dir + "/x.bmp"}).status, 2);
  // A damaged file is a failure of the source, status 1, and the message must name it.
  auto damaged = RunProgram(kTool, {f + "/real/truecolor/png/hostile/badcrc.png", dir + "/y.bmp"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.error.find("badcrc.png"), std::string::npos) << damaged.error;
}
