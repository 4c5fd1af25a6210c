// --sample NAME and the install: the scenes are found beside the built and
// the installed program, and the user's own paths stay where the user is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

// The first scene the build wrote into its samples folder.
std::string SomeSample() {
  for (const std::string& name : testsupport::ListDir(std::string(CORV_BINARY_DIR) + "/samples"))
    if (fs::path(name).extension() == ".cfg")
      return fs::path(name).stem().string();
  return "";
}

// Runs a sample for two frames from a fresh folder of the user's and checks
// that it drew and that the capture landed in that folder.
void ExpectSampleRuns(const std::string& program, const std::string& sample, const std::string& folderName) {
  const std::string here = testsupport::FreshDir(folderName);
  auto r = RunProgram(program, {"--sample", sample, "--frames", "2", "--capture", "shot.png"}, here);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_NE(r.output.find("Corvandel ver"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(here + "/shot.png")) << "the capture belongs in the user's folder";
}

TEST(SampleScene, RunsFromTheBuildFolderAndCapturesWhereTheUserIs) {
  const std::string sample = SomeSample();
  ASSERT_FALSE(sample.empty()) << "the build wrote no sample scene";
  ExpectSampleRuns(testsupport::CorvandelPath(), sample, "sample-run");
}

TEST(SampleScene, AnUnknownNameFailsListingTheScenes) {
  auto r = RunProgram(testsupport::CorvandelPath(), {"--sample", "no-such-scene"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.error.find("no sample scene 'no-such-scene'"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(" " + SomeSample()), std::string::npos) << r.error;
}

TEST(Install, PutsProgramsScenesManPagesAndDocsWhereTheyRun) {
  const std::string prefix = testsupport::FreshDir("install-prefix");
  auto installed = RunProgram(CORV_CMAKE_COMMAND, {"--install", CORV_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(installed.status, 0) << installed.output << installed.error;
  for (const char* program :
       {"corvandel", "ctable", "flicplay", "g3dconv", "imgconv", "pcview", "scenegen"}) {
    EXPECT_TRUE(fs::exists(prefix + "/bin/" + program)) << program;
    EXPECT_TRUE(fs::exists(prefix + "/share/man/man1/" + program + ".1")) << program;
  }
  EXPECT_TRUE(fs::exists(prefix + "/share/doc/corvandel/faithfulness.md"));
  EXPECT_FALSE(fs::exists(prefix + "/share/corvandel/CMakeFiles")) << "build files installed with the scenes";
  const std::string sample = SomeSample();
  ASSERT_TRUE(fs::exists(prefix + "/share/corvandel/" + sample + ".cfg"));
  ExpectSampleRuns(prefix + "/bin/corvandel", sample, "installed-sample-run");
}

} // namespace
