// The host options: the window's and the headless run's values, their
// checks and which runs are scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/hostoptions.h"

// Runs small argument lists through ParseHostOptions and compares the verdict, part of the error
// text and the parsed values. One test covers the window's options, the other those of the
// headless run. Each argument list gets a fresh HOSTOPTIONS, so no row depends on an earlier one.
// The parsed options also go to IsScriptedRun, and the help text is searched for the option names.
TEST(HostOptionsWindow, ValuesAndScriptedRuns) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    // Text the message must contain; empty for accepted rows, where it is not looked at.
    const char* error;
  };
  // Both ends of the scale are tried: 16 passes while 0 and 17 fail. 2x fails although it starts
  // with a digit, so the whole value has to be a number.
  const Case cases[] = {
      {{"p", "--scale", "3", "--fullscreen", "--square-pixels", "--whole-scale", "--no-pace", "x"}, true, ""},
      {{"p", "--scale=16", "x"}, true, ""},
      {{"p", "--scale", "0", "x"}, false, "not a window scale"},
      {{"p", "--scale", "17", "x"}, false, "not a window scale"},
      {{"p", "--scale", "2x", "x"}, false, "not a window scale"},
      {{"p", "--fullscreen=yes", "x"}, false, "takes no value"},
  };
  for (const Case& c : cases) {
    HOSTOPTIONS options;
    HOSTPARSERESULT r = ParseHostOptions(static_cast<int>(c.argv.size()), c.argv.data(), options);
    EXPECT_EQ(r.ok, c.ok) << c.argv[1] << ": " << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
  }
  HOSTOPTIONS all;
  const char* argv[] = {"p",         "--scale", "3", "--fullscreen", "--square-pixels", "--whole-scale",
                        "--no-pace", "x"};
  // The count covers the program name and the final x, as in main's argc.
  ASSERT_TRUE(ParseHostOptions(8, argv, all).ok);
  EXPECT_EQ(all.scale, 3);
  EXPECT_TRUE(all.fullscreen && all.squarePixels && all.wholeScale && all.noPace);
  EXPECT_FALSE(all.captureSquare) << "the window's square pixels are not the captures'";

  // Runs driven by a script, a frame count or captures stay headless.
  struct Scripted {
    std::vector<const char*> argv;
    bool scripted;
  };
  // Giving the option is what counts, not its value: --frames 0 already makes a run scripted.
  const Scripted runs[] = {
      {{"p", "x"}, false},
      {{"p", "--scale", "2", "--no-pace", "x"}, false},
      {{"p", "--keys", "k.txt", "x"}, true},
      {{"p", "--frames", "0", "x"}, true},
      {{"p", "--capture", "c.png", "x"}, true},
  };
  for (const Scripted& s : runs) {
    HOSTOPTIONS options;
    ASSERT_TRUE(ParseHostOptions(static_cast<int>(s.argv.size()), s.argv.data(), options).ok);
    EXPECT_EQ(IsScriptedRun(options), s.scripted) << s.argv[1];
  }
  std::string help = HostUsage("corvandel");
  for (const char* word :
       {"--scale N", "--fullscreen", "--square-pixels", "--whole-scale", "--no-pace", "Alt+Enter", "F12"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(HostOptionsHeadless, ValuesAndTheirChecks) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    const char* error; // part of the message
  };
  // Frame choices need a --capture to apply to. Many frames need a number in the file name, so all
  // is refused with a.png, while the single frame 4 is accepted with the same name.
  const Case cases[] = {
      {{"p", "--headless", "--frames", "10", "--capture", "a%d.png", "--capture-frames", "1-3", "x"},
       true,
       ""},
      {{"p", "--frames=-1", "x"}, false, "not a number of frames"},
      {{"p", "--frames", "12x", "x"}, false, "not a number of frames"},
      {{"p", "--capture-frames", "2", "x"}, false, "need --capture"},
      {{"p", "--capture-square", "x"}, false, "need --capture"},
      {{"p", "--capture", "a.png", "--capture-frames", "all", "x"}, false, "needs a frame number"},
      {{"p", "--capture", "a.png", "--capture-frames", "4", "x"}, true, ""},
      {{"p", "--capture", "a%s.png", "x"}, false, "only %d"},
      {{"p", "--keys", "", "x"}, false, "needs a file name"},
  };
  for (const Case& c : cases) {
    HOSTOPTIONS options;
    HOSTPARSERESULT r = ParseHostOptions(static_cast<int>(c.argv.size()), c.argv.data(), options);
    EXPECT_EQ(r.ok, c.ok) << c.argv[1] << ": " << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    } else {
      // What the host does not take is left for the program, so x must still be the last argument.
      EXPECT_EQ(r.programArgs.back(), "x");
    }
  }
  std::string help = HostUsage("corvandel");
  for (const char* word :
       {"--headless", "--keys FILE", "--frames N", "--capture NAME", "--capture-frames LIST",
        "--capture-square", "frame N down|up KEY", "ms N down|up KEY"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}
