// The scene configuration reader: fixed patterns, echo lines and the way a
// line that does not match disturbs what follows.
#include <gtest/gtest.h>

#include <string>

#include "app/configreader.h"
#include "tests/support/testsupport.h"

namespace {

// Feeds variants of one canonical scene file to ReadConfigFile and checks the return value, the
// settings and the echoed lines. A test edits the canonical text with Replace, Unindented or
// Joined, and ReadText writes the result to a temporary file and reads it with standard output
// captured. The expected values therefore depend on canonical.cfg: a change there must be matched
// here, also in the strings that Replace searches for.
std::string Canonical() {
  return testsupport::ReadFile(CORV_TEST_DATA_DIR "/config/canonical.cfg");
}

// The settings start at their own initial values, so a key that is not read shows that initial
// value in the checks.
struct ReadResult {
  int result = 0;
  SCENESETTINGS settings;
  std::string output;
};

// Only the reader runs between the start and the end of the capture, so output holds its echo
// lines and nothing else. The file is written before that.
ReadResult ReadText(const std::string& text) {
  std::string path = testsupport::WriteFile(testsupport::TempPath("scene.cfg"), text);
  ReadResult r;
  testing::internal::CaptureStdout();
  r.result = ReadConfigFile(path.c_str(), r.settings);
  r.output = testing::internal::GetCapturedStdout();
  return r;
}

// Changes the first occurrence only, so the searched text must be long enough to hit the right
// key. When it is absent the test is marked as failed and the text comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// Every line without its indentation.
std::string Unindented(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The flag stays true while blanks are skipped, so a whole indentation goes, however deep,
    // while blanks inside a line are kept.
    if (lineStart && c == ' ')
      continue;
    lineStart = c == '\n';
    out += c;
  }
  return out;
}

// The keys of each section joined on one line, separated by single blanks.
std::string Joined(const std::string& text) {
  std::string out;
  for (char c : text)
    out += c == '\n' ? ' ' : c;
  return out;
}

} // namespace

TEST(ConfigReader, CanonicalFileIsReadIntoEverySetting) {
  ReadResult r = ReadText(Canonical());
  // A result of 0 would mean that reading stopped early, and every check below would then only
  // repeat that failure.
  ASSERT_EQ(r.result, 1);
  const SCENESETTINGS& s = r.settings;
  EXPECT_EQ(s.videoMode, 1);
  EXPECT_EQ(s.debugMode, 0);
  EXPECT_EQ(s.viewDistance, 200.0f);
  EXPECT_EQ(s.nearClipZ, 10.0f);
  EXPECT_EQ(s.depthCue, 0);
  EXPECT_EQ(s.depthScale, 500.0f);
  EXPECT_EQ(s.haze, 1);
  EXPECT_STREQ(s.hazeFile, "haze.tab");
  EXPECT_EQ(s.hazeScale, 400.0f);
  EXPECT_STREQ(s.objectFile, "cube.geo");
  EXPECT_EQ(s.objectPosition[2], 300.0f);
  EXPECT_EQ(s.maxVisibleDistance, 5000.0f);
  EXPECT_EQ(s.objectRotate[1], 1.0f);
  EXPECT_EQ(s.objectRotate[2], 0.5f);
  EXPECT_EQ(s.loadAll, 1);
  EXPECT_EQ(s.clockwise, 0);
  EXPECT_STREQ(s.textureFile, "texture.bmp");
  EXPECT_EQ(s.textureType, TEXTURE_STATIC);
  EXPECT_EQ(s.ambient[0], 40);
  EXPECT_EQ(s.mapTexture, 1);
  EXPECT_EQ(s.texCoords[2], 1.0f);
  EXPECT_EQ(s.texCoords[5], 1.0f);
  EXPECT_EQ(s.transparent, 0);
  EXPECT_STREQ(s.shadeTableFile, "shade.tab");
  EXPECT_EQ(s.lightPosition[1], 100.0f);
  EXPECT_EQ(s.followCamera, 1);
  EXPECT_EQ(s.maxIntensity, 1.0f);
  // 0.1 has no exact binary form, so the expected value must be the float 0.1f; the double 0.1
  // would not compare equal.
  EXPECT_EQ(s.minIntensity, 0.1f);
  EXPECT_STREQ(s.backgroundFile, "NULL");
  // The word NULL as the file name means no background, though the name itself is still stored.
  EXPECT_EQ(s.hasBackground, 0);
  EXPECT_EQ(s.backgroundColor[2], 32);
  EXPECT_STREQ(s.blendFile, "blend.tab");
}

TEST(ConfigReader, UnindentedAndJoinedLayoutsReadTheSame) {
  ReadResult canonical = ReadText(Canonical());
  for (const std::string& text :
       {Unindented(Canonical()), Joined(Canonical()), Joined(Unindented(Canonical()))}) {
    // Equal echo output shows that the values were read alike, since line ends and indentation
    // count as mere blanks between words.
    ReadResult r = ReadText(text);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.output, canonical.output);
  }
}

TEST(ConfigReader, WordValues) {
  // The pointer to member lets one table check different int settings with a single loop.
  struct Case {
    const char* from;
    const char* to;
    int SCENESETTINGS::*field;
    int expected;
  };
  // Words are compared exactly: "yes" and "Yes" both count as NO, and "static" is an unknown type.
  // An unknown type does not stop the reader, unlike an unknown mode. The modes are numbered in
  // the order listed, from 1 for 320x200x256 to 9 for 2560x1440x256.
  const Case cases[] = {
      {"HAZE = YES", "HAZE = yes", &SCENESETTINGS::haze, 0},
      {"HAZE = YES", "HAZE = Yes", &SCENESETTINGS::haze, 0},
      {"DEBUG = NO", "DEBUG = YES", &SCENESETTINGS::debugMode, 1},
      {"CLOCKWISE = NO", "CLOCKWISE = YES", &SCENESETTINGS::clockwise, 1},
      {"TYPE = STATIC", "TYPE = FLIC", &SCENESETTINGS::textureType, TEXTURE_FLIC},
      {"TYPE = STATIC", "TYPE = ANIM", &SCENESETTINGS::textureType, TEXTURE_ANIM},
      {"TYPE = STATIC", "TYPE = static", &SCENESETTINGS::textureType, TEXTURE_UNKNOWN},
      {"MODE = 320x200x256", "MODE = 640x400x256", &SCENESETTINGS::videoMode, 2},
      {"MODE = 320x200x256", "MODE = 640x480x256", &SCENESETTINGS::videoMode, 3},
      {"MODE = 320x200x256", "MODE = 800x600x256", &SCENESETTINGS::videoMode, 4},
      {"MODE = 320x200x256", "MODE = 1024x768x256", &SCENESETTINGS::videoMode, 5},
      {"MODE = 320x200x256", "MODE = 1280x1024x256", &SCENESETTINGS::videoMode, 6},
      {"MODE = 320x200x256", "MODE = 1600x1200x256", &SCENESETTINGS::videoMode, 7},
      {"MODE = 320x200x256", "MODE = 1920x1080x256", &SCENESETTINGS::videoMode, 8},
      {"MODE = 320x200x256", "MODE = 2560x1440x256", &SCENESETTINGS::videoMode, 9},
      {"FILE = NULL", "FILE = sky.pcx", &SCENESETTINGS::hasBackground, 1},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadText(Replace(Canonical(), c.from, c.to));
    EXPECT_EQ(r.result, 1) << c.to;
    EXPECT_EQ(r.settings.*c.field, c.expected) << c.to;
  }
}

TEST(ConfigReader, UnknownModeStopsAtOnce) {
  // Capital X is enough to make the mode unknown.
  ReadResult r = ReadText(Replace(Canonical(), "320x200x256", "320X200X256"));
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.output, "Screen Section\nUnknown Video Mode!\n");
  EXPECT_EQ(r.settings.viewDistance, 0.0f); // nothing after MODE is read
}

TEST(ConfigReader, MissingFileSaysSo) {
  SCENESETTINGS s;
  testing::internal::CaptureStdout();
  // The result is 0 here as for an unknown mode; only the printed line tells the two apart.
  EXPECT_EQ(ReadConfigFile(testsupport::TempPath("absent.cfg").c_str(), s), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not open this file!\n");
}

TEST(ConfigReader, MissingColorBlendingSectionLeavesTheBlendFileEmpty) {
  std::string text = Canonical();
  // Cuts the text from the heading to its end. Without that heading, find would return npos and
  // resize would throw.
  text.resize(text.find("COLOR BLENDING"));
  ReadResult r = ReadText(text);
  EXPECT_EQ(r.result, 1);
  EXPECT_STREQ(r.settings.blendFile, "");
  EXPECT_NE(r.output.find("  Blend File Name = \nEnd of Color Blending Section\n\n"), std::string::npos);
}

TEST(ConfigReader, AMissingLineLosesOnlyItsOwnValue) {
  ReadResult r = ReadText(Replace(Canonical(), "    NEAR CLIP Z = 10.0\n", ""));
  EXPECT_EQ(r.result, 1);
  // The setting keeps its initial zero. The values checked after it are still read, so the failed
  // pattern has used up none of the next line's letters.
  EXPECT_EQ(r.settings.nearClipZ, 0.0f);
  EXPECT_EQ(r.settings.viewDistance, 200.0f);
  EXPECT_EQ(r.settings.depthScale, 500.0f);
  EXPECT_STREQ(r.settings.blendFile, "blend.tab");
}

TEST(ConfigReader, AMisspeltKeyDisturbsTheKeysAfterIt) {
  // Matching stops at the "E" of "VEIW"; no later pattern can start there, so
  // every later value keeps its initial value and every flag is computed from
  // the last word read (DEBUG's "YES").
  std::string text =
      Replace(Replace(Canonical(), "VIEW DISTANCE", "VEIW DISTANCE"), "DEBUG = NO", "DEBUG = YES");
  ReadResult r = ReadText(text);
  // Lines that do not match are no error for the reader: the result stays 1, and the damage shows
  // only in the settings.
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.settings.viewDistance, 0.0f);
  // The initial depth scale is 1, not 0, and differs from the 500 in the file, which proves that
  // the line was not read.
  EXPECT_EQ(r.settings.depthScale, 1.0f);
  // The file says NO here. The 1 comes from DEBUG's YES, still held as the last word read; this is
  // why the test sets DEBUG to YES.
  EXPECT_EQ(r.settings.depthCue, 1);
  EXPECT_EQ(r.settings.clockwise, 1);
  EXPECT_STREQ(r.settings.objectFile, "");
  EXPECT_EQ(r.settings.hasBackground, 1); // "" is not "NULL"
  EXPECT_NE(r.output.find("  Depth Cueing = YES\n"), std::string::npos);
}

TEST(ConfigReader, UnmatchedTextureCoordinatesKeepTheirValues) {
  std::string text =
      Replace(Canonical(), "    U0 V0 = 0.0 0.0\n    U1 V1 = 1.0 0.0\n    U2 V2 = 1.0 1.0\n", "");
  ReadResult r = ReadText(text);
  // The removed lines hold only 0.0 and 1.0, so the entries of 0.25 can come only from the initial
  // settings.
  const float start[6] = {0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(r.settings.texCoords[i], start[i]);
  EXPECT_EQ(r.settings.transparent, 0);
  EXPECT_STREQ(r.settings.shadeTableFile, "shade.tab");
}

TEST(ConfigReader, OverLongWordsAreCutToTheirBuffers) {
  std::string name(300, 'w');
  ReadResult r = ReadText(Replace(Canonical(), "FILE = cube.geo", "FILE = " + name));
  // Of the 300 letters 127 are kept, followed by the terminator.
  EXPECT_EQ(std::string(r.settings.objectFile), std::string(127, 'w'));
  ReadResult m = ReadText(Replace(Canonical(), "MODE = 320x200x256", "MODE = " + name));
  // A mode word of this length matches no known mode, so the reader stops with 0.
  EXPECT_EQ(m.result, 0);
}
