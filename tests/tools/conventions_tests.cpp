// What every program does alike: --help and --version print and exit 0, a
// usage error names the wrong argument before the usage, a file that cannot
// be read is named with why (missing told from damaged), and a file written
// is named where it went.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testsupport.h"

using testsupport::RunProgram;

namespace {

// Runs each command-line program as a child process and compares its exit status, standard output
// and standard error with fixed texts. The cases name a tool, the lookup turns that name into an
// executable path, and RunProgram returns what the process printed and its status. Status 0 means
// success, 1 a file that cannot be read, and 2 a wrong command line. Tests that touch files pass a
// fresh directory as the place to run in, so bare relative names work. The steps of the last test
// share one such directory and depend on their order.
struct TOOL {
  const char* name;
  std::string path;
};

// The name is also expected text: --help must contain it and --version must begin with it, so it
// has to be spelled as the program prints it.
const TOOL kTools[] = {
    {"corvandel", testsupport::CorvandelPath()},
    {"imgconv", CORV_IMGCONV_EXE},
    {"ctable", CORV_CTABLE_EXE},
    {"g3dconv", G3DCONV_EXE},
    {"scenegen", CORV_SCENEGEN_EXE},
    {"pcview", CORV_PCVIEW_EXE},
    {"flicplay", CORV_FLICPLAY_EXE},
};

std::string Path(const char* tool) {
  for (const TOOL& t : kTools)
    if (std::string(t.name) == tool)
      return t.path;
  // A name absent from kTools gives an empty path, so a misspelt tool in a case shows up as a
  // failed run, not as a lookup error.
  return "";
}

} // namespace

TEST(ToolConventions, HelpAndVersionExitZero) {
  for (const TOOL& t : kTools) {
    SCOPED_TRACE(t.name);
    auto help = RunProgram(t.path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find(t.name), std::string::npos) << help.output;
    EXPECT_EQ(help.error, "");
    auto version = RunProgram(t.path, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line is compared whole, while the help text only has to mention the name.
    EXPECT_EQ(version.output, std::string(t.name) + " 2.0\n");
  }
}

TEST(ToolConventions, UsageErrorsNameTheWrongArgument) {
  const struct {
    const char* tool;
    std::vector<std::string> args;
    const char* says; // the first line of standard error
  } cases[] = {
      {"scenegen",
       {"torus", "-5", "1", "8", "8", "-o", "t.asc"},
       "scenegen: torus: R must be above 0, not '-5'"},
      {"scenegen",
       {"torus", "5", "1", "eight", "8", "-o", "t.asc"},
       "scenegen: torus: SEGMENTS must be a number, not 'eight'"},
      {"scenegen",
       {"torus", "5", "1", "8", "-o", "t.asc"},
       "scenegen: torus needs R r SEGMENTS SIDES (four numbers), 3 were given"},
      {"scenegen",
       {"palette", "extra", "-o", "p.pal"},
       "scenegen: palette takes no arguments: 'extra' is one too many"},
      {"scenegen", {"sky", "-o", "s.bmp"}, "scenegen: unknown command sky"},
      {"scenegen", {"palette"}, "scenegen: no output file given (-o FILE)"},
      {"scenegen", {"palette", "--colour", "-o", "p.pal"}, "scenegen: unknown option --colour"},
      {"g3dconv", {"convert", "--fast", "a.geo", "b.geo"}, "g3dconv: unknown option --fast"},
      {"g3dconv", {"show", "a.geo"}, "g3dconv: unknown command show"},
      {"g3dconv", {"info", "a.geo", "b.geo"}, "g3dconv: info takes one file: b.geo is one more"},
      {"imgconv", {"--bogus"}, "imgconv: unknown option --bogus (see imgconv --help)"},
      {"corvandel", {"--fly"}, "corvandel: unknown option '--fly' (see --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // The directory is empty, so names such as a.geo do not exist there. Status 2 rather than 1
    // therefore also shows that the arguments are judged before a file is opened.
    auto r = RunProgram(Path(c.tool), c.args, testsupport::FreshDir("usage"));
    EXPECT_EQ(r.status, 2);
    // Only the first line is compared because the usage may follow it. Without a newline, find
    // gives npos and substr takes the whole text.
    EXPECT_EQ(r.error.substr(0, r.error.find('\n')), c.says) << r.error;
  }
}

TEST(ToolConventions, MissingAndDamagedFilesAreToldApart) {
  const std::string dir = testsupport::FreshDir("unreadable");
  // Only junk.bin is created. The none.* files must stay absent, or the "does not exist" cases
  // would turn into other failures.
  testsupport::WriteFile(dir + "/junk.bin", "nothing any reader takes\n");
  const struct {
    const char* tool;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"g3dconv", {"info", "none.geo"}, "g3dconv: none.geo: does not exist\n"},
      {"g3dconv",
       {"info", "junk.bin"},
       "g3dconv: junk.bin: is damaged or not a model file (3DS, ASC, GEO or GEM)\n"},
      {"flicplay", {"--info", "none.flc"}, "flicplay: none.flc: does not exist\n"},
      {"flicplay", {"--info", "junk.bin"}, "flicplay: junk.bin: is damaged or not a FLI or FLC animation\n"},
      {"imgconv", {"none.bmp", "x.pcx"}, "imgconv: none.bmp: does not exist\n"},
      {"imgconv",
       {"junk.bin", "x.pcx"},
       "imgconv: junk.bin: is damaged or not a BMP, PCX, GIF, PNG or JPEG file\n"},
      {"ctable", {"info", "none.tab"}, "ctable: none.tab: does not exist\n"},
      {"ctable", {"info", "junk.bin"}, "ctable: junk.bin: is damaged or not a colour-table file\n"},
      {"ctable",
       {"shade", "8", "-p", "none.pal", "-o", "s.tab", "--no-progress"},
       "ctable: none.pal: does not exist\n"},
      {"pcview", {"--frames", "1", "1", "none.tab"}, "pcview: none.tab: does not exist\n"},
      {"pcview",
       {"--frames", "1", "1", "junk.bin"},
       "pcview: junk.bin: is damaged or not a colour-table file\n"},
      {"corvandel", {"none.cfg"}, "none.cfg: the scene file does not exist\n"},
      {"corvandel",
       {"-h"},
       "-h: the scene file does not exist (options begin with \"--\": --help lists them)\n"},
  };
  // Status 1 holds for -h too: corvandel takes a single-dash argument as a scene file name, so it
  // is a missing file and not a usage error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto r = RunProgram(Path(c.tool), c.args, dir);
    EXPECT_EQ(r.status, 1);
    // The whole of standard error must match, newline included, so no usage text may follow a file
    // error.
    EXPECT_EQ(r.error, c.says);
  }
}

// Relative names are printed as given, so relative to where the user stands.
TEST(ToolConventions, ProgramsSayWhereTheyWrote) {
  const std::string dir = testsupport::FreshDir("written");
  const struct {
    const char* tool;
    std::vector<std::string> args;
    const char* says;
  } steps[] = {
      {"scenegen", {"palette", "-o", "demo.pal"}, "wrote demo.pal\n"},
      {"scenegen", {"texture", "-o", "tiles.bmp"}, "wrote tiles.bmp\n"},
      {"imgconv", {"tiles.bmp", "tiles.png"}, "wrote tiles.png\n"},
      {"imgconv", {"--palette", "jasc", "tiles.bmp", "tiles.pal"}, "wrote tiles.pal\n"},
      {"ctable", {"shade", "8", "-p", "demo.pal", "-o", "shade.tab", "--no-progress"}, "shade.tab: "},
  };
  // The order matters: imgconv reads the tiles.bmp written by the second step, and ctable reads
  // the demo.pal written by the first.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.says);
    auto r = RunProgram(Path(s.tool), s.args, dir);
    EXPECT_EQ(r.status, 0) << r.error;
    // rfind from position 0 can match only at the very start, so this is a prefix test. It lets
    // ctable print more after "shade.tab: ".
    EXPECT_EQ(r.output.rfind(s.says, 0), 0u) << r.output;
  }
}
