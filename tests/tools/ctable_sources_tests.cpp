// ctable takes its palette from pictures and palette files too: the table
// it writes carries exactly the palette of the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "tests/support/testsupport.h"

using testsupport::RunProgram;
using testsupport::TempPath;

// Saves one palette through several picture and palette formats, has ctable build a small shade
// table from each, and checks that the loaded table holds the same 768 bytes. The sources must all
// be written before the loop starts. A GIF cut off after its signature must fail with a message.
TEST(CtableSources, PicturesAndPaletteFiles) {
  std::string dir = TempPath("ctable-sources");
  std::filesystem::create_directories(dir);
  IMAGE image;
  image.Create(1, 5, 3);
  image.Clear(7);
  RGBPALETTE palette;
  // Neighbouring bytes differ by 5 and wrap at 256: bytes 153 to 155 are 254, 3 and 8. Swapped
  // channels or lost low bits would therefore show.
  for (int i = 0; i < 768; ++i)
    palette.GetEntry()[i] = static_cast<uint8_t>(i * 5 + 1);
  ASSERT_EQ(grafix.SaveImage((dir + "/p.bmp").c_str(), &image, IMAGEFILE_BMP, 0, 0, 5, 3, &palette), 1);
  ASSERT_EQ(grafix.SaveImage((dir + "/p.pcx").c_str(), &image, IMAGEFILE_PCX, 0, 0, 5, 3, &palette), 1);
  ASSERT_EQ(grafix.SaveImage((dir + "/p.gif").c_str(), &image, IMAGEFILE_GIF, 0, 0, 5, 3, &palette), 1);
  ASSERT_EQ(grafix.SavePalette((dir + "/riff.pal").c_str(), &palette, PALETTEFILE_RIFF), 1);
  ASSERT_EQ(grafix.SavePalette((dir + "/jasc.pal").c_str(), &palette, PALETTEFILE_JASC), 1);
  // The PNG is converted from p.bmp, so that file has to be saved first.
  ASSERT_EQ(RunProgram(CORV_IMGCONV_EXE, {dir + "/p.bmp", dir + "/p.png"}).status, 0);
  for (const char* source : {"p.bmp", "p.pcx", "p.gif", "p.png", "riff.pal", "jasc.pal"}) {
    SCOPED_TRACE(source);
    std::string table = dir + "/" + source + ".ctb";
    auto run =
        RunProgram(CORV_CTABLE_EXE, {"shade", "2", "-p", dir + "/" + source, "-o", table, "--no-progress"});
    ASSERT_EQ(run.status, 0) << run.error;
    COLORTABLE loaded;
    ASSERT_EQ(loaded.Load(table.c_str()), 1);
    EXPECT_TRUE(loaded.GetPalette()->IsIdentical(palette));
  }
  testsupport::WriteFile(dir + "/broken.gif", "GIF89a");
  auto run = RunProgram(CORV_CTABLE_EXE, {"shade", "2", "-p", dir + "/broken.gif", "-o", dir + "/x.ctb"});
  // Status 1, not 2: the command line is right and only the picture is bad.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("damaged or unsupported picture"), std::string::npos) << run.error;
}
