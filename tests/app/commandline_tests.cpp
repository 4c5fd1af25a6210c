// The command-line store: ProcessArgs, PrepareArg, GetArg and the "/b" rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandline.h"

namespace {

// Checks the stored command line through two helpers: Process hands ProcessArgs an argv led by a
// program name, and Arg reads one argument back through GetArg. The argv array is gone once
// Process returns, so the checks see only what was stored. A new call replaces the arguments of
// the one before.
void Process(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"corvandel"};
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  ProcessArgs(static_cast<int>(argv.size()), argv.data());
}

// The buffer starts full of x without a terminator, so GetArg must write one itself, even for an
// index out of range.
std::string Arg(int index) {
  char buffer[ARG_SIZE];
  std::fill(buffer, buffer + ARG_SIZE, 'x');
  GetArg(index, buffer);
  return buffer;
}

} // namespace

TEST(CommandLine, ArgumentsAndTheBenchmarkSwitch) {
  struct Case {
    std::vector<std::string> args;
    int count;
    int benchmark;
  };
  // The switch counts only in small letters and as the second of exactly two arguments.
  const Case cases[] = {
      {{}, 0, 0},
      {{"scene.cfg"}, 1, 0},
      {{"scene.cfg", "/b"}, 2, 1},
      {{"scene.cfg", "/B"}, 2, 0},
      {{"scene.cfg", "/b", "x"}, 3, 0},
      {{"scene.cfg", "/bb"}, 2, 0},
  };
  for (const Case& c : cases) {
    Process(c.args);
    EXPECT_EQ(GetNumArgs(), c.count);
    EXPECT_EQ(IsBenchmarkSwitch(), c.benchmark) << c.args.size();
    for (size_t i = 0; i < c.args.size(); ++i)
      EXPECT_EQ(Arg(static_cast<int>(i)), c.args[i]);
  }
}

TEST(CommandLine, IndicesOutsideTheRangeGiveEmptyText) {
  Process({"a", "b"});
  EXPECT_EQ(Arg(-1), "");
  EXPECT_EQ(Arg(2), "");
  EXPECT_EQ(Arg(100), "");
  GetArg(0, nullptr); // does nothing
}

TEST(CommandLine, LongArgumentsAreCutNeverOverrun) {
  std::string longArg(200, 'a');
  Process({longArg, "b"});
  EXPECT_EQ(Arg(0), std::string(ARG_SIZE - 1, 'a'));
  EXPECT_EQ(Arg(1), "b");

  // More text than the 256-byte store holds: what fits is kept, the rest is
  // empty, and nothing is written past the store.
  Process({std::string(150, 'p'), std::string(150, 'q'), "r"});
  EXPECT_EQ(GetNumArgs(), 3);
  EXPECT_EQ(Arg(0), std::string(127, 'p'));
  // 150 letters and their terminator take 151 of the 256 bytes; the 105 left hold 104 letters and
  // a terminator. The 127 above is GetArg's cut, not the store's.
  EXPECT_EQ(Arg(1), std::string(104, 'q'));
  EXPECT_EQ(Arg(2), "");
}

TEST(CommandLine, PrepareArgSplitsOneLineOnBlanks) {
  PrepareArg("   scene.cfg    /b  ");
  EXPECT_EQ(GetNumArgs(), 2);
  EXPECT_EQ(Arg(0), "scene.cfg");
  EXPECT_EQ(Arg(1), "/b");
  EXPECT_EQ(IsBenchmarkSwitch(), 1);
  PrepareArg("");
  EXPECT_EQ(GetNumArgs(), 0);
  EXPECT_EQ(Arg(0), "");
}
