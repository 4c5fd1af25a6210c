// Every kind of writer of the tools and the program on a disk filled to the
// last byte: exit status 1, the reason on standard error, and the old target
// byte for byte with nothing left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imageio/flicfile.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::WriteFile;

// Inputs on an ordinary disk: a picture, a model and an animation.
struct INPUTS {
  std::string picture, model, animation;
};

// Runs scenegen twice and assembles the animation in memory, leaving all three files on the
// ordinary disk so that a program can still read its source once the small disk is full. Failures
// here are EXPECTs, so the function still returns the paths.
INPUTS MakeInputs() {
  std::string dir = testsupport::FreshDir("full-disk-inputs");
  INPUTS in{dir + "/texture.bmp", dir + "/torus.asc", dir + "/small.fli"};
  EXPECT_EQ(RunProgram(CORV_SCENEGEN_EXE, {"texture", "-o", in.picture}).status, 0);
  EXPECT_EQ(RunProgram(CORV_SCENEGEN_EXE, {"torus", "10", "3", "8", "6", "-o", in.model}).status, 0);
  using namespace testsupport;
  // The raw chunk needs one byte for each pixel of the 6 x 4 picture, hence 24.
  Bytes fill(24, 1);
  WriteFile(
      in.animation,
      AsString(Flic(0xAF11, 1, 6, 4, 5,
                    {Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, {1, 0, 1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 90}),
                            Chunk(FLIC_CHUNK_RAW, fill)}),
                     Frame({})})));
  return in;
}

} // namespace

TEST(FullDisk, EveryWriterFailsWithTheReasonAndKeepsTheOldTarget) {
  const std::string disk = testsupport::TempPath("full-disk");
  CORV_REQUIRE_SMALL_DISK(disk, 64 * 1024);
  const INPUTS in = MakeInputs();
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args; // "@" stands for the target
    // Relative to the disk. It names the old file, the path the message must contain and, by its
    // first part, the directory entry expected at the end.
    std::string target;            // on the full disk
  };
  const std::string frames = disk + "/frames";
  // Must exist before the loop below writes the old frames/frame-0000.png into it.
  std::filesystem::create_directory(frames);
  const Case cases[] = {
      {"imgconv to PCX", CORV_IMGCONV_EXE, {in.picture, "@"}, "out.pcx"},
      {"imgconv to GIF", CORV_IMGCONV_EXE, {in.picture, "@"}, "out.gif"},
      {"imgconv to BMP", CORV_IMGCONV_EXE, {in.picture, "@"}, "out.bmp"},
      {"imgconv to PNG", CORV_IMGCONV_EXE, {in.picture, "@"}, "out.png"},
      {"imgconv RIFF palette", CORV_IMGCONV_EXE, {"--palette", "riff", in.picture, "@"}, "out.pal"},
      {"imgconv JASC palette", CORV_IMGCONV_EXE, {"--palette", "jasc", in.picture, "@"}, "out.jasc"},
      {"ctable small shade table", CORV_CTABLE_EXE, {"shade", "2", "-o", "@"}, "shade.tab"},
      {"g3dconv GEO model", G3DCONV_EXE, {"convert", in.model, "@"}, "torus.geo"},
      {"scenegen palette", CORV_SCENEGEN_EXE, {"palette", "-o", "@"}, "scene.pal"},
      {"scenegen texture", CORV_SCENEGEN_EXE, {"texture", "-o", "@"}, "texture.gif"},
      {"scenegen torus", CORV_SCENEGEN_EXE, {"torus", "10", "3", "8", "6", "-o", "@"}, "torus.asc"},
      {"flicplay --dump", CORV_FLICPLAY_EXE, {"--dump", frames, in.animation}, "frames/frame-0000.png"},
      {"headless capture", CORV_PCVIEW_EXE, {"--frames", "1", "--capture", "@", "1"}, "shot.png"},
  };
  // The old targets have to be written before the disk is filled, since there is no room for them
  // later. Each holds its own text, so one target overwritten with another's contents would show.
  for (const Case& c : cases)
    WriteFile(disk + "/" + c.target, std::string("old ") + c.what);
  testsupport::FillDisk(disk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = disk + "/" + c.target;
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "@")
        a = target;
    auto run = RunProgram(c.program, args);
    EXPECT_EQ(run.status, 1) << run.error;
    // The message must give the full path of the file. For flicplay that is the frame file,
    // although its arguments name only the folder.
    EXPECT_NE(run.error.find(target), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << run.error;
    EXPECT_EQ(ReadFile(target), std::string("old ") + c.what);
  }
  // Nothing but the old targets (and the filler) on the disk.
  std::set<std::string> expected = {"filler"};
  // Only the first path component counts: "frames/frame-0000.png" gives "frames", while "out.pcx"
  // has no slash, so find returns npos and the whole name is kept.
  for (const Case& c : cases)
    expected.insert(c.target.substr(0, c.target.find('/')));
  // A set iterates in sorted order and holds each name once, so this comparison relies on ListDir
  // returning sorted names.
  EXPECT_EQ(testsupport::ListDir(disk), std::vector<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(testsupport::ListDir(frames), std::vector<std::string>{"frame-0000.png"});
}
