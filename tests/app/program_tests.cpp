// The built program: console output and exit status of whole runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/testsupport.h"

using testsupport::CorvandelPath;
using testsupport::RunProgram;

namespace {

// CanonicalRun() does not add this banner, so canonical.out has to hold everything printed before
// the world is created.
const std::string kBanner = "\nCorvandel ver 2.0\n    By Pellinor\n\n";

std::string DataFile(const std::string& name) {
  return std::string(CORV_TEST_DATA_DIR) + "/" + name;
}

// The canonical configuration names tables that are not beside the tests, so
// its run stops at the first of them.
std::string CanonicalRun() {
  return testsupport::ReadFile(DataFile("config/canonical.out")) +
         "\n**** Creating World ****\n\nError loading Blending Table!\n";
}

} // namespace

TEST(Program, NoArgumentAsksForTheConfigFile) {
  auto r = RunProgram(CorvandelPath(), {});
  // Status 1 stands for a run that failed in the program itself; a rejected host option gives 2
  // instead, as HostOptions checks.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + "You must specify config file!\n");
  EXPECT_EQ(r.error, "usage: corvandel [HOST OPTIONS] CONFIG-FILE [/b] (corvandel --help tells more)\n");
}

TEST(Program, MissingConfigFileFails) {
  // The path is only named here and no file is written to it, so opening it has to fail.
  auto r = RunProgram(CorvandelPath(), {testsupport::TempPath("nothing-here.cfg")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            kBanner +
                "Initializing please wait ...\n\nCan not open this file!\nError reading config file!\n");
}

TEST(Program, CanonicalConfigurationIsEchoedExactly) {
  auto r = RunProgram(CorvandelPath(), {DataFile("config/canonical.cfg")});
  // The echo is right and the status is still 1, because the run ends at the blending table.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, CanonicalRun());
}

TEST(Program, UnknownModeFails) {
  std::string text = testsupport::ReadFile(DataFile("config/canonical.cfg"));
  // 11 is the length of "320x200x256". Should the canonical file lose that text, find() gives npos
  // and replace() throws, so the test cannot pass on an unchanged configuration.
  text.replace(text.find("320x200x256"), 11, "320x200x16");
  std::string path = testsupport::WriteFile(testsupport::TempPath("badmode.cfg"), text);
  auto r = RunProgram(CorvandelPath(), {path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + "Initializing please wait ...\n\nScreen Section\nUnknown Video Mode!\n"
                                "Error reading config file!\n");
}

TEST(Program, HostOptions) {
  auto help = RunProgram(CorvandelPath(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: corvandel"), std::string::npos);
  EXPECT_NE(help.output.find("--version"), std::string::npos);

  auto version = RunProgram(CorvandelPath(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "corvandel 2.0\n");

  auto unknown = RunProgram(CorvandelPath(), {"--fly-faster", DataFile("config/canonical.cfg")});
  EXPECT_EQ(unknown.status, 2);
  // Empty output, without even the banner, shows that the option is refused before the program
  // starts, although a usable configuration follows it.
  EXPECT_EQ(unknown.output, "");
  EXPECT_NE(unknown.error.find("unknown option '--fly-faster'"), std::string::npos);

  // Host options count wherever they stand, as GNU tools take theirs.
  auto late = RunProgram(CorvandelPath(), {DataFile("config/canonical.cfg"), "--help"});
  EXPECT_EQ(late.status, 0);
  // Equal output means that the configuration named first leaves no trace: neither banner nor echo
  // comes before the help.
  EXPECT_EQ(late.output, help.output);
  auto lateUnknown = RunProgram(CorvandelPath(), {DataFile("config/canonical.cfg"), "--fly-faster"});
  EXPECT_EQ(lateUnknown.status, 2);
  EXPECT_NE(lateUnknown.error.find("unknown option '--fly-faster'"), std::string::npos);

  // A lone "--" ends them: what follows is the program's, "--" words too.
  auto ended = RunProgram(CorvandelPath(), {"--", DataFile("config/canonical.cfg")});
  EXPECT_EQ(ended.output, CanonicalRun());
  // After "--" the word "--help" is a configuration file name, so the run fails at opening it with
  // status 1 instead of printing the help with 0.
  auto endedEarly = RunProgram(CorvandelPath(), {"--", "--help"});
  EXPECT_EQ(endedEarly.status, 1);
  EXPECT_NE(endedEarly.output.find("Can not open this file!"), std::string::npos) << endedEarly.output;
}
