// Broken and hostile files: every fixture, and eight cuts and twenty-four
// damaged copies of each, through the fuzz target's replay program. Each
// must fail or load without touching memory outside a buffer (the sanitizer
// build reports that) and a picture that loads must save and load back.
#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

TEST(HostileImageFiles, FixturesAndTheirMutationsReplayCleanly) {
  CORV_REQUIRE_FIXTURES();
  std::string dir = testsupport::FixturesDir();
  auto run = testsupport::RunProgram(CORV_IMAGEFILE_REPLAY, {"--mutate", dir + "/real/bmp", dir + "/real/pcx",
                                                             dir + "/real/gif", dir + "/generated/bmp",
                                                             dir + "/generated/pcx", dir + "/generated/gif"});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.output.find(" inputs from "), std::string::npos) << run.output;
}

TEST(HostileImageFiles, PaletteFileMutationsReplayCleanly) {
  std::string riff = "RIFF";
  riff += std::string("\x10\x04\0\0PAL data\x04\x04\0\0\0\x03\0\x01", 20);
  riff += std::string(4 * 256, '\x7F');
  std::string jasc = "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n";
  auto run = testsupport::RunProgram(
      CORV_IMAGEFILE_REPLAY, {"--mutate", testsupport::WriteFile(testsupport::TempPath("fuzz.riff"), riff),
                              testsupport::WriteFile(testsupport::TempPath("fuzz.jasc"), jasc)});
  EXPECT_EQ(run.status, 0) << run.error;
}
