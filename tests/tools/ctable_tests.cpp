// The ctable tool, run as a program: the tables it writes load and equal the
// builders' tables made with the exhaustive search; usage errors, failures
// that leave the target alone, cancelling, and info.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/colortable.h"
#include "tests/support/testsupport.h"

// Runs the ctable program and checks what it leaves on disk. Tables from successful runs are
// loaded again and compared byte for byte with tables built in this process from the same palette.
// Failed, refused and cancelled runs are judged by exit status, message and a listing of the
// target's directory, which would reveal a stray temporary file. Each of those tests therefore
// works in its own fresh directory and counts the files in it. The interrupt test starts the
// process itself, because it needs the process id while the build is running.
extern char** environ;

using testsupport::FreshDir;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempPath;

namespace {

const std::string kTool = CORV_CTABLE_EXE;

// The table in the file, rebuilt from the file's own palette by the builder
// with the exhaustive search, must be the same bytes.
void ExpectReferenceTable(const std::string& path, int type, int levels,
                          const std::function<int(COLORTABLE&)>& build) {
  // A failed ASSERT in here leaves only this helper; the calling test goes on with its next table.
  COLORTABLE loaded;
  ASSERT_EQ(loaded.Load(path.c_str()), 1) << path;
  EXPECT_EQ(loaded.GetTableType(), type);
  EXPECT_EQ(loaded.GetNumLevels(), levels);
  COLORTABLE reference;
  // The palette and the search method have to be set before build runs, since the table is
  // computed from them.
  reference.CopyPalette(loaded.GetPalette());
  reference.SetColorSearch(COLORSEARCH::Exhaustive);
  ASSERT_EQ(build(reference), 1);
  size_t size = static_cast<size_t>(levels) * reference.GetLevelSize();
  // Equal level sizes are required before the bytes are compared, because size is worked out from
  // the reference alone. A haze table of 16 levels at 256 bytes each gives 4096 bytes.
  ASSERT_EQ(loaded.GetLevelSize(), reference.GetLevelSize());
  EXPECT_EQ(std::memcmp(loaded.GetTable(), reference.GetTable(), size), 0) << path;
}

} // namespace

TEST(CTable, HelpListsTheCommands) {
  auto r = RunProgram(kTool, {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word :
       {"Usage: ctable", "shade", "haze", "blend", "match", "info", "--output", "--palette", "builtin:ramps"})
    EXPECT_NE(r.output.find(word), std::string::npos) << word;
  EXPECT_EQ(RunProgram(kTool, {"shade", "-h"}).status, 0);
}

TEST(CTable, BuiltTablesLoadAndEqualTheExhaustiveBuilders) {
  std::string dir = FreshDir("built");
  std::string shade = dir + "/shade.tab", haze = dir + "/haze.tab", blend = dir + "/blend.tab",
              match = dir + "/match.tab";
  auto s = RunProgram(kTool, {"shade", "32", "0", "100", "-o", shade});
  ASSERT_EQ(s.status, 0) << s.error;
  EXPECT_EQ(s.error, ""); // no progress bar when standard error is not a terminal
  ExpectReferenceTable(shade, COLORTABLE::TYPE_SHADE, 32,
                       [](COLORTABLE& t) { return t.CreateShadeTable(32, 0, 100); });

  // The palette may come from an existing table file.
  ASSERT_EQ(RunProgram(kTool, {"haze", "40", "60", "200", "16", "--palette", shade, "-o", haze}).status, 0);
  ExpectReferenceTable(haze, COLORTABLE::TYPE_HAZE, 16, [](COLORTABLE& t) {
    return t.CreateHazeTable(RGBCOLOR{40, 60, 200}, 16);
  });
  COLORTABLE a, b;
  ASSERT_EQ(a.Load(shade.c_str()), 1);
  ASSERT_EQ(b.Load(haze.c_str()), 1);
  // The haze table was given the shade table as its palette source, so both files must carry the
  // same palette.
  EXPECT_EQ(a.GetPalette()->IsIdentical(b.GetPalette()), 1);

  // A percentage may have a fraction, as 75.5 does here; the level count may not, as the usage
  // test shows with other arguments.
  ASSERT_EQ(RunProgram(kTool, {"blend", "2", "25", "75.5", "-p", "builtin:grey", "-o", blend}).status, 0);
  ExpectReferenceTable(blend, COLORTABLE::TYPE_BLEND, 2,
                       [](COLORTABLE& t) { return t.CreateBlendTable(2, 25.0f, 75.5f); });

  ASSERT_EQ(RunProgram(kTool, {"match", "--from", "builtin:grey", "-o", match}).status, 0);
  COLORTABLE m;
  ASSERT_EQ(m.Load(match.c_str()), 1);
  EXPECT_EQ(m.GetTableType(), COLORTABLE::TYPE_MATCH);
  RGBPALETTE grey;
  // Rebuilds the tool's builtin:grey palette: white scaled from 0 to 100 percent over entries 0 to
  // 255. The match table depends on this second palette as well as on its own.
  grey.SetColorScale(RGBCOLOR{255, 255, 255}, 0, 255, 0.0f, 100.0f);
  COLORTABLE reference;
  reference.CopyPalette(m.GetPalette());
  ASSERT_EQ(reference.CreateMatchTable(&grey), 1);
  EXPECT_EQ(std::memcmp(m.GetTable(), reference.GetTable(), 256), 0);

  // Rebuilding over an existing table replaces it and leaves nothing beside it.
  ASSERT_EQ(RunProgram(kTool, {"shade", "8", "-o", shade}).status, 0);
  ASSERT_EQ(a.Load(shade.c_str()), 1);
  // The first build had 32 levels, so 8 proves that the file was replaced.
  EXPECT_EQ(a.GetNumLevels(), 8);
  // Four files: shade, haze, blend and match. A leftover from the rebuild would be a fifth.
  EXPECT_EQ(testsupport::ListDir(dir).size(), 4u);
}

TEST(CTable, WrongUsageIsStatusTwoAndWritesNothing) {
  std::string dir = FreshDir("usage");
  std::string out = dir + "/t.tab";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint", "-o", out},
      {"shade", "32"},           // no output
      {"shade", "0", "-o", out}, // no levels
      {"shade", "257", "-o", out},
      {"shade", "abc", "-o", out},
      {"shade", "32", "50", "-o", out}, // one percentage
      {"shade", "32", "1.5", "2", "-o", out},
      {"haze", "256", "0", "0", "8", "-o", out},
      {"haze", "1", "2", "3", "-o", out},
      {"blend", "10", "x", "50", "-o", out},
      {"match", "-o", out}, // no --from
      {"shade", "4", "--bogus", "-o", out},
      {"shade", "4", "-o"},
      {"info"},
  };
  for (const auto& args : cases) {
    auto r = RunProgram(kTool, args);
    std::string shown;
    // The arguments are joined only to name the failing case in the messages.
    for (const auto& a : args)
      shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.error.find("ctable: "), std::string::npos) << shown;
  }
  // Checked once after all the cases, as they share the directory and the output name: a file left
  // by any of them fails here.
  EXPECT_TRUE(testsupport::ListDir(dir).empty());
}

TEST(CTable, FailuresLeaveTheTargetAsItWas) {
  std::string dir = FreshDir("failures");
  std::string target = testsupport::WriteFile(dir + "/keep.tab", "old contents");
  std::string notATable = testsupport::WriteFile(dir + "/notes.txt", "hello, world");
  std::string damaged =
      testsupport::WriteFile(dir + "/damaged.tab", std::string("coltable") + std::string(200, '\0'));
  // Four ways a palette source can fail: no such file, a file that is not a table, a correct
  // signature followed by 200 zero bytes, and an unknown built-in name.
  for (const std::string& source :
       {dir + "/missing.tab", notATable, damaged, std::string("builtin:nothing")}) {
    auto r = RunProgram(kTool, {"shade", "4", "-p", source, "-o", target});
    EXPECT_EQ(r.status, 1) << source;
    EXPECT_FALSE(r.error.empty()) << source;
  }
  // No palette is named here, so the missing folder is the only reason to fail.
  auto r = RunProgram(kTool, {"shade", "4", "-o", dir + "/no-such-folder/t.tab"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(target), "old contents");
  // Just the three files written above: keep.tab, notes.txt and damaged.tab.
  EXPECT_EQ(testsupport::ListDir(dir).size(), 3u);
}

TEST(CTable, InterruptCancelsWithoutLeavingAFile) {
  std::string dir = FreshDir("cancel");
  std::string target = dir + "/big.tab";
  // Standard error goes to a file outside dir, because dir has to be empty at the end.
  std::string errPath = TempPath("cancel-stderr.txt");
  // The first element becomes argv[0]. --progress asks for the bar although standard error is a
  // file, and the bar is the signal the test waits for.
  std::vector<std::string> all = {kTool, "blend", "256", "--progress", "-o", target};
  std::vector<char*> argv;
  // argv points into the strings of all, so all must stay alive and unchanged until the process is
  // spawned.
  for (std::string& a : all)
    argv.push_back(a.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The bar appears once the build is under way, with the handler in place.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Gives up after 60 seconds, so a program that never prints a percentage cannot hang the test in
  // this loop.
  while (ReadFile(errPath).find('%') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Until waitpid collects it, even a process that has already ended keeps its id, so the signal
  // cannot reach another process.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A process killed by SIGINT's default action would not count as exited. This shows that the
  // program caught the signal and ended by itself.
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is 128 plus 2, the number of SIGINT, as shells report it.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(ReadFile(errPath).find("cancelled"), std::string::npos);
  EXPECT_TRUE(testsupport::ListDir(dir).empty());
}

TEST(CTable, InfoDescribesATableFile) {
  std::string dir = FreshDir("info");
  std::string path = dir + "/haze.tab";
  ASSERT_EQ(RunProgram(kTool, {"haze", "0", "0", "0", "12", "-o", path}).status, 0);
  auto r = RunProgram(kTool, {"info", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("type: haze (3)\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("levels: 12\n"), std::string::npos);
  EXPECT_NE(r.output.find("level size: 256\n"), std::string::npos);
  EXPECT_NE(r.output.find("distinct colours"), std::string::npos);
  // Only the eight-byte signature, with nothing after it: info must refuse it with status 1, as it
  // does a missing file.
  std::string junk = testsupport::WriteFile(dir + "/junk.tab", "coltable");
  EXPECT_EQ(RunProgram(kTool, {"info", junk}).status, 1);
  EXPECT_EQ(RunProgram(kTool, {"info", dir + "/missing.tab"}).status, 1);
}
