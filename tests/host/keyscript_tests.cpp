// Key scripts, capture frame lists and capture names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/capturefile.h"
#include "host/framelist.h"
#include "host/hostoptions.h"
#include "host/keyscript.h"
#include "tests/support/testsupport.h"

using Bytes = std::vector<uint8_t>;

TEST(KeyScript, EventsByFrameAndTimeWithNamesAndNumbers) {
  KEYSCRIPT script;
  std::string error;
  ASSERT_TRUE(script.Parse("# start\n"
                           "frame 0 down Escape\n"
                           "\n"
                           "  FRAME 12   press   up   # grey cursor up\n"
                           "frame 13 release UP\n"
                           "ms 250 down 0x1e\n"
                           "ms 300 up 30\n"
                           "frame 1 down Pause\n"
                           "frame 2 up Pause\n",
                           error))
      << error;
  struct Expect {
    KEYWHEN when;
    uint64_t at;
    bool down;
    Bytes bytes;
    int line;
  };
  // Events keep the order of the file, not of time: frame 1 comes after ms 300. A release sets the
  // top bit of the key's byte and leaves the E0 prefix alone, so 0x48 becomes 0xC8. The numbers
  // 0x1e and 30 are the same key, released as 0x9E. Pause sends all six bytes when pressed, so its
  // release is an event with no bytes.
  const Expect expected[] = {
      {KEYWHEN::FRAME, 0, true, {0x01}, 2},
      {KEYWHEN::FRAME, 12, true, {0xE0, 0x48}, 4},
      {KEYWHEN::FRAME, 13, false, {0xE0, 0xC8}, 5},
      {KEYWHEN::TIME, 250, true, {0x1E}, 6},
      {KEYWHEN::TIME, 300, false, {0x9E}, 7},
      {KEYWHEN::FRAME, 1, true, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 8},
      {KEYWHEN::FRAME, 2, false, {}, 9},
  };
  // Stops the test on a wrong count, because the loop below indexes Events() by the expected rows.
  ASSERT_EQ(script.Events().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const KEYEVENT& e = script.Events()[i];
    EXPECT_EQ(e.when, expected[i].when) << i;
    EXPECT_EQ(e.at, expected[i].at) << i;
    EXPECT_EQ(e.down, expected[i].down) << i;
    EXPECT_EQ(e.bytes, expected[i].bytes) << i;
    EXPECT_EQ(e.line, expected[i].line) << i;
  }
}

TEST(KeyScript, BadLinesAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Key numbers 0 and 128 lie just outside the accepted range. A set 1 code has seven bits, as the
  // eighth marks a release.
  const Case cases[] = {
      {"frame 1 down\n", "line 1: expected"},
      {"\nat 5 down A\n", "line 2: 'at' is neither"},
      {"frame x down A\n", "line 1: 'x' is not a number"},
      {"frame -1 down A\n", "line 1: '-1' is not a number"},
      {"ms 5 hold A\n", "line 1: 'hold' is neither"},
      {"ms 5 down Esc\n", "line 1: unknown key 'Esc'"},
      {"ms 5 down 128\n", "line 1: unknown key '128'"},
      {"ms 5 down 0\n", "line 1: unknown key '0'"},
  };
  for (const Case& c : cases) {
    KEYSCRIPT script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the line number must come first in the message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
  KEYSCRIPT script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/keys.txt", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// What cannot be a key script is refused before the program starts, by every
// program of the host: exit status 2 and one line naming the file.
TEST(KeyScript, OnlyRegularFilesUpToTheLimitAreRead) {
  const std::string dir = testsupport::FreshDir("key-limits");
  const std::string sparse = dir + "/huge.keys";
  {
    std::ofstream out(sparse);
    out << "frame 1 down Escape\n";
  }
  // One byte over the limit, behind a valid first line, so it is the size that gets the file
  // refused and not its text.
  std::filesystem::resize_file(sparse, KEYSCRIPT::MAX_FILE_BYTES + 1); // a hole, no blocks
  const std::string fifo = dir + "/fifo.keys";
  // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer,
  // so a program has to find out the file's type without hanging on it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string file;
    std::string says;
  } files[] = {
      {"/dev/zero", "is not a regular file"},
      {dir, "is not a regular file"},
      {fifo, "is not a regular file"},
      {sparse, "is larger than 16 MiB"},
  };
  const std::string animation = testsupport::WriteFile(dir + "/none.fli", "");
  const struct {
    std::string program;
    // What follows the --keys option on the command line of this program.
    std::vector<std::string> after;
  } programs[] = {
      {testsupport::CorvandelPath(), {"missing.cfg"}},
      {PCVIEW_EXE, {"1"}},
      {FLICPLAY_EXE, {animation}},
  };
  for (const auto& p : programs)
    for (const auto& f : files) {
      std::vector<std::string> args = {"--keys", f.file};
      args.insert(args.end(), p.after.begin(), p.after.end());
      auto run = testsupport::RunProgram(p.program, args);
      SCOPED_TRACE(p.program + " --keys " + f.file);
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.error.find("'" + f.file + "' " + f.says), std::string::npos) << run.error;
      // A single newline means one message and nothing after it, such as a usage text.
      EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
    }
}

TEST(FrameList, ParsesAndAnswers) {
  FRAMELIST list;
  std::string error;
  // Ranges include both ends: 10-12 stands for 10, 11 and 12.
  ASSERT_TRUE(list.Parse("1,5,10-12", error)) << error;
  for (uint64_t f : {1, 5, 10, 11, 12})
    EXPECT_TRUE(list.Contains(f)) << f;
  for (uint64_t f : {0, 2, 9, 13})
    EXPECT_FALSE(list.Contains(f)) << f;
  EXPECT_FALSE(list.IsSingle());
  // Beyond leaves out the number it is given, so 10 itself is not in the answer.
  EXPECT_EQ(list.Beyond(10), (std::vector<uint64_t>{11, 12}));
  // The same list is parsed again and again. Each successful Parse replaces what was there, or the
  // frames of the first text would keep IsSingle false here.
  ASSERT_TRUE(list.Parse("7", error));
  EXPECT_TRUE(list.IsSingle());
  ASSERT_TRUE(list.Parse("all", error));
  EXPECT_TRUE(list.Contains(123456));
  EXPECT_FALSE(list.IsSingle());
  ASSERT_TRUE(list.Parse("last", error));
  EXPECT_TRUE(list.IsSingle());
  // Frame numbers start at 1, a range may not run backwards, and neither an item nor an end of a
  // range may be empty.
  for (const char* bad : {"", "0", "1,", ",1", "5-3", "a", "1-", "-2", "1,,2"})
    EXPECT_FALSE(list.Parse(bad, error)) << bad;
}

TEST(CaptureName, OneFrameNumberFieldAtMost) {
  struct Case {
    const char* pattern;
    bool valid;
    bool numbered;
    const char* frame42;
  };
  // A width pads the number: %05d turns 42 into 00042 and %4d puts two spaces before it. A doubled
  // percent sign gives one in the name and does not count as the number field, so 100%%-%d.png is
  // valid.
  const Case cases[] = {
      {"shot.png", true, false, "shot.png"},
      {"shot-%d.png", true, true, "shot-42.png"},
      {"shot-%05d.png", true, true, "shot-00042.png"},
      {"shot-%4d.png", true, true, "shot-  42.png"},
      {"100%%-%d.png", true, true, "100%-42.png"},
      {"%d-%d.png", false, false, ""},
      {"%s.png", false, false, ""},
      {"%n.png", false, false, ""},
      {"end%", false, false, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    bool numbered = false;
    std::string error;
    EXPECT_EQ(CheckCapturePattern(c.pattern, numbered, error), c.valid) << c.pattern;
    // A refused pattern has no file name to compare, so CaptureFileName is called with valid
    // patterns only.
    if (!c.valid)
      continue;
    EXPECT_EQ(numbered, c.numbered) << c.pattern;
    EXPECT_EQ(CaptureFileName(c.pattern, 42), c.frame42);
  }
}
