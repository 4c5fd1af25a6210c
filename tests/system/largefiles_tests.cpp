// Files past 2 GiB and 4 GiB: a valid model, animation, colour table and
// FLIC animation followed by a sparse tail (holes, no disk blocks) load as
// they do with no tail at all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/linkedlist.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/testsupport.h"

namespace {

// What a load gave, in a few words, or "refused".
using LOADER = std::function<std::string(const std::string& path)>;

// The result describes the first object in the list only, and the cast relies on that object being
// a G3DPOLYHEDRON. A load that returns 1 but leaves the list empty also counts as refused.
std::string LoadModel(const std::string& path) {
  LINKEDLIST list;
  std::string what = "refused";
  if (G3DSYSTEM::Load3DFile(path.c_str(), &list, 0, 1.0) == 1 && list.GetHead() != nullptr) {
    const GEOMETRYDATA* g = static_cast<G3DPOLYHEDRON*>(list.GetHead()->object)->GetGeometryData();
    what = std::to_string(g->numPoints) + " points, " + std::to_string(g->numPolys) + " triangles";
  }
  // Runs after a refusal too. The counts are already copied into the string, so nothing returned
  // depends on the list.
  list.ClearAllNode();
  return what;
}

std::string LoadAnimation(const std::string& path) {
  ANIMIMAGE anim;
  if (anim.Load(path.c_str()) != 1)
    return "refused";
  // MakeAnimation fills frame 0 with 3 and frame 1 with 13, so the pixel read below tells the
  // second frame from the first.
  anim.SetFrame(1);
  return std::to_string(anim.GetNumFrames()) + " frames, pixel " + std::to_string(anim.GetBuffer()[5]);
}

std::string LoadTable(const std::string& path) {
  COLORTABLE table;
  if (table.Load(path.c_str()) != 1)
    return "refused";
  return std::to_string(table.GetNumLevels()) + " levels, entry " + std::to_string(table.GetLevel(1)[7]);
}

std::string LoadFlic(const std::string& path) {
  FLICFILE flic;
  // PlayFrame is tried only once the load has succeeded, and a failure of either gives the same
  // answer.
  if (flic.Load(path.c_str()) != 1 || !flic.PlayFrame(1))
    return "refused";
  return std::to_string(flic.GetNumFrames()) + " frames, pixel " +
         std::to_string(flic.GetImage()->GetBuffer()[7]);
}

std::string MakeAnimation(const std::string& path) {
  ANIMIMAGE anim;
  anim.Create(IMAGE_FORMAT_8BIT, 4, 4);
  anim.CreateBaseImage();
  anim.CreateFrames(2);
  for (int i = 0; i < 2; ++i) {
    // 16 bytes are the whole 4 x 4 picture at 8 bits. The image serves as both drawing buffer and
    // source of the recorded frame, so it must be filled before each RecordFrame.
    std::memset(anim.GetBuffer(), 10 * i + 3, 16);
    anim.RecordFrame(i, &anim, 0, 0);
  }
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
  EXPECT_EQ(anim.Save(path.c_str()), 1);
  return path;
}

std::string MakeTable(const std::string& path) {
  RGBPALETTE palette;
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    palette.SetEntry(i, RGBCOLOR{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  COLORTABLE table;
  table.CopyPalette(&palette);
  EXPECT_EQ(table.CreateShadeTable(4, 0, 100), 1);
  EXPECT_EQ(table.Save(path.c_str()), 1);
  return path;
}

std::string MakeFlic(const std::string& path) {
  using namespace testsupport;
  Bytes pixels(24, 1);
  // The one pixel that differs from the rest is the one LoadFlic reports.
  pixels[7] = 2;
  return WriteFile(
      path,
      AsString(Flic(0xAF12, 1, 6, 4, 5,
                    {Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, {1, 0, 1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 90}),
                            Chunk(FLIC_CHUNK_RAW, pixels)}),
                     Frame({})})));
}

// A tail of zeros: a hole after the file's last byte.
void AddHole(const std::string& path, uintmax_t bytes) {
  std::filesystem::resize_file(path, std::filesystem::file_size(path) + bytes);
}

// A 3DS file's chunks run to its end: its tail is chunks the reader passes
// over, each a header and a hole of up to 3 GiB.
void AddSkippedChunks(const std::string& path, uintmax_t bytes) {
  // The length counts the 6-byte header, so a remainder below 6 cannot form a chunk and is
  // dropped. The 3 GiB cap keeps the length within 32 bits: a 4 GiB tail would become chunks of 3
  // GiB and 1 GiB.
  while (bytes >= 6) {
    const uint32_t length = static_cast<uint32_t>(std::min<uintmax_t>(bytes, uintmax_t{3} << 30));
    {
      // The inner scope closes the stream, so the header is on disk before AddHole asks for the
      // file size.
      std::ofstream out(path, std::ios::binary | std::ios::app);
      out << modeltest::U16(0x7F7F) << modeltest::U32(length);
    }
    AddHole(path, length - 6);
    bytes -= length;
  }
}

} // namespace

TEST(LargeFiles, ASparseTailPastTwoAndFourGiBChangesNothing) {
  const std::string dir = testsupport::FreshDir("large-files");
  const struct {
    const char* what;
    std::string file;
    LOADER load;
    // Takes the number of bytes to add, not the total tail.
    std::function<void(const std::string&, uintmax_t)> extend;
  } kinds[] = {
      {"3DS model",
       testsupport::WriteFile(dir + "/one.3ds", modeltest::Model3DS(modeltest::Triangle("One", true))),
       LoadModel, AddSkippedChunks},
      {"animation", MakeAnimation(dir + "/anim.anim"), LoadAnimation, AddHole},
      {"colour table", MakeTable(dir + "/shade.tab"), LoadTable, AddHole},
      {"FLC animation", MakeFlic(dir + "/small.flc"), LoadFlic, AddHole},
  };
  // Total tail lengths, in rising order. Cut to 32 bits, 4 GiB + 4096 would shrink to 4096, and 2
  // GiB + 4096 would turn negative if signed.
  const uintmax_t tails[] = {1u << 20, (uintmax_t{2} << 30) + 4096, (uintmax_t{4} << 30) + 4096};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string expected = k.load(k.file);
    // Without this, a loader that refuses every file would pass the comparisons below.
    ASSERT_NE(expected, "refused");
    uintmax_t added = 0;
    for (uintmax_t tail : tails) {
      // The file keeps its earlier tail, so only the difference is added: the last step adds 2 GiB
      // to reach 4 GiB + 4096.
      k.extend(k.file, tail - added);
      added = tail;
      EXPECT_EQ(k.load(k.file), expected) << "with a tail of " << tail << " bytes";
    }
    std::filesystem::remove(k.file);
  }
}
