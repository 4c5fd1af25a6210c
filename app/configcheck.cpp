// The scene file's checker. It runs the reader's patterns through the same
// formatted input, so that it goes wrong exactly where the reader does, and
// learns from the stream's position how far each pattern got.
#include "app/configcheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/filereason.h"

namespace {

using KIND = CONFIGLINE::KIND;

// The reader's word width (configreader.cpp).
#define WORD "%127s"

// Checks a scene file by running the reader's patterns over it in order and turning what goes
// wrong into warnings. Lines holds the table that drives both CheckConfigFile and
// ConfigLayoutText. CheckConfigFile reads the file in two ways: TEXT keeps its bytes to work out
// line numbers and quotes, while Apply runs one pattern on the open stream and returns a RESULT.
// The stream's position carries over from each pattern to the next, so the table must stay in the
// reader's order. Lines that matched then have their values checked by kind.
const std::vector<CONFIGLINE>& Lines() {
  // Built on the first call and kept for the rest of the run, so references to it and to its
  // entries stay good.
  static const std::vector<CONFIGLINE> lines = [] {
    std::vector<CONFIGLINE> l;
    auto layout = [&](const char* pattern, const char* shown, const char* section) {
      l.push_back({pattern, shown, nullptr, section, KIND::LAYOUT, 0});
    };
    auto value = [&](const char* pattern, const char* shown, const char* key, const char* section, KIND kind,
                     int values) {
      // Value lines have a key and layout lines a null one; CheckConfigFile uses this to tell
      // whether a lost line also loses a value.
      l.push_back({pattern, shown, key, section, kind, values});
    };
    auto begin = [&](const char* pattern, const char* shown, const char* section) {
      layout(pattern, shown, section);
      layout("  BEGIN\n", "  BEGIN", section);
    };
    // Two patterns close a section, as in the reader's EndSection. The second has an empty shown
    // text, which keeps it out of the help and stops it from counting as a way back after an
    // error.
    auto end = [&](const char* section) {
      layout("  END\n", "  END", section);
      layout("\n", "", section);
    };
    const char* s = "SCREEN";
    begin("SCREEN\n", "SCREEN", s);
    value("    MODE = " WORD "\n", "    MODE = <mode>", "MODE", s, KIND::MODE, 1);
    value("    DEBUG = " WORD "\n", "    DEBUG = YES|NO", "DEBUG", s, KIND::FLAG, 1);
    value("    VIEW DISTANCE = %f\n", "    VIEW DISTANCE = <number>", "VIEW DISTANCE", s, KIND::NUMBERS, 1);
    value("    NEAR CLIP Z = %f\n", "    NEAR CLIP Z = <number>", "NEAR CLIP Z", s, KIND::NUMBERS, 1);
    value("    DEPTH CUE = " WORD "\n", "    DEPTH CUE = YES|NO", "DEPTH CUE", s, KIND::FLAG, 1);
    value("    DEPTH SCALE = %f\n", "    DEPTH SCALE = <number>", "DEPTH SCALE", s, KIND::NUMBERS, 1);
    value("    HAZE = " WORD "\n", "    HAZE = YES|NO", "HAZE", s, KIND::FLAG, 1);
    value("    HAZE FILE = " WORD "\n", "    HAZE FILE = <file>", "HAZE FILE", s, KIND::HAZE_FILE, 1);
    value("    HAZE SCALE = %f\n", "    HAZE SCALE = <number>", "HAZE SCALE", s, KIND::NUMBERS, 1);
    end(s);
    s = "OBJECT";
    begin("OBJECT\n", "OBJECT", s);
    value("    FILE = " WORD "\n", "    FILE = <file>", "FILE", s, KIND::FILE, 1);
    value("    POSITION = %f %f %f\n", "    POSITION = <number> <number> <number>", "POSITION", s,
          KIND::NUMBERS, 3);
    value("    SCALE = %f\n", "    SCALE = <number>", "SCALE", s, KIND::NUMBERS, 1);
    value("    MAX VISIBLE DISTANCE = %f\n", "    MAX VISIBLE DISTANCE = <number>", "MAX VISIBLE DISTANCE", s,
          KIND::NUMBERS, 1);
    value("    ROTATE = %f %f %f\n", "    ROTATE = <number> <number> <number>", "ROTATE", s, KIND::NUMBERS,
          3);
    value("    LOAD ALL = " WORD "\n", "    LOAD ALL = YES|NO", "LOAD ALL", s, KIND::FLAG, 1);
    value("    CLOCKWISE = " WORD "\n", "    CLOCKWISE = YES|NO", "CLOCKWISE", s, KIND::FLAG, 1);
    end(s);
    s = "MATERIAL";
    begin("MATERIAL\n", "MATERIAL", s);
    value("    FILE = " WORD "\n", "    FILE = <file>", "FILE", s, KIND::FILE, 1);
    value("    TYPE = " WORD "\n", "    TYPE = <type>", "TYPE", s, KIND::TYPE, 1);
    value("    AMBIENT = %d %d %d\n", "    AMBIENT = <integer> <integer> <integer>", "AMBIENT", s,
          KIND::INTEGERS, 3);
    value("    MAP TEXTURE = " WORD "\n", "    MAP TEXTURE = YES|NO", "MAP TEXTURE", s, KIND::FLAG, 1);
    value("    U0 V0 = %f %f\n", "    U0 V0 = <number> <number>", "U0 V0", s, KIND::NUMBERS, 2);
    value("    U1 V1 = %f %f\n", "    U1 V1 = <number> <number>", "U1 V1", s, KIND::NUMBERS, 2);
    value("    U2 V2 = %f %f\n", "    U2 V2 = <number> <number>", "U2 V2", s, KIND::NUMBERS, 2);
    value("    TRANSPARENT = " WORD "\n", "    TRANSPARENT = YES|NO", "TRANSPARENT", s, KIND::FLAG, 1);
    end(s);
    s = "LIGHT";
    begin("LIGHT\n", "LIGHT", s);
    value("    FILE = " WORD "\n", "    FILE = <file>", "FILE", s, KIND::FILE, 1);
    value("    POSITION = %f %f %f\n", "    POSITION = <number> <number> <number>", "POSITION", s,
          KIND::NUMBERS, 3);
    value("    FOLLOW CAMERA = " WORD "\n", "    FOLLOW CAMERA = YES|NO", "FOLLOW CAMERA", s, KIND::FLAG, 1);
    value("    MAX INTENSITY = %f\n", "    MAX INTENSITY = <number>", "MAX INTENSITY", s, KIND::NUMBERS, 1);
    value("    MIN INTENSITY = %f\n", "    MIN INTENSITY = <number>", "MIN INTENSITY", s, KIND::NUMBERS, 1);
    end(s);
    s = "CAMERA";
    begin("CAMERA\n", "CAMERA", s);
    value("    POSITION = %f %f %f\n", "    POSITION = <number> <number> <number>", "POSITION", s,
          KIND::NUMBERS, 3);
    value("    ANGLE = %f %f %f\n", "    ANGLE = <number> <number> <number>", "ANGLE", s, KIND::NUMBERS, 3);
    end(s);
    s = "BACKGROUND";
    begin("BACKGROUND\n", "BACKGROUND", s);
    value("    FILE = " WORD "\n", "    FILE = <file>|NULL", "FILE", s, KIND::BACKGROUND_FILE, 1);
    value("    COLOR = %d %d %d\n", "    COLOR = <integer> <integer> <integer>", "COLOR", s, KIND::INTEGERS,
          3);
    end(s);
    s = "COLOR BLENDING";
    begin("COLOR BLENDING\n", "COLOR BLENDING", s);
    value("    FILE = " WORD "\n", "    FILE = <file>", "FILE", s, KIND::FILE, 1);
    // No blank pattern follows this END, because the reader also stops here.
    layout("  END\n", "  END", s);
    return l;
  }();
  return lines;
}

// The text of the file and where its lines start.
struct TEXT {
  std::string bytes;
  std::vector<long> lineStarts = {0};

  explicit TEXT(const std::string& fileName) {
    // Binary mode leaves the bytes as they are in the file, so that positions taken from the
    // stream can index this text.
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n')
        lineStarts.push_back(static_cast<long>(i + 1));
  }
  static bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  // The first position from at on that is not white space.
  long SkipBlanks(long at) const {
    while (at < static_cast<long>(bytes.size()) && Blank(bytes[static_cast<size_t>(at)]))
      ++at;
    return at;
  }
  bool AtEnd(long at) const { return at >= static_cast<long>(bytes.size()); }
  int LineOf(long at) const {
    int line = 1;
    while (line < static_cast<int>(lineStarts.size()) && lineStarts[static_cast<size_t>(line)] <= at)
      ++line;
    return line;
  }
  // The line holding position at, without its surrounding blanks.
  std::string LineText(long at) const {
    const int line = LineOf(at);
    size_t from = static_cast<size_t>(lineStarts[static_cast<size_t>(line - 1)]);
    size_t to = bytes.find('\n', from);
    if (to == std::string::npos)
      to = bytes.size();
    // Trimming from both ends also drops a carriage return before the newline, so it does not show
    // up in a quoted warning.
    while (from < to && Blank(bytes[from]))
      ++from;
    while (to > from && Blank(bytes[to - 1]))
      --to;
    return bytes.substr(from, to - from);
  }
};

// What one pattern did.
struct RESULT {
  // True when the whole pattern was run through and all its values were converted.
  bool matched = false;
  int converted = 0;
  long start = 0; // where the pattern's own text began (after blanks)
  long stop = 0;  // where the stream stood afterwards
  std::string word;
};

// Runs one pattern from where the stream stands. A pattern that fails still uses up the text it
// matched before the mismatch, as it does in the reader, and the stream is not set back
// afterwards.
RESULT Apply(FILE* f, const TEXT& text, const CONFIGLINE& line) {
  RESULT r;
  // Taken before the call, because the call moves the stream. Skipping the blanks makes a warning
  // name the line that holds the text, not an empty line before it.
  r.start = text.SkipBlanks(std::ftell(f));
  // The added %n stores how many characters were read and does not count as a conversion. It is
  // reached only if everything before it matched, so an end still at -1 shows a mismatch even in a
  // layout line, which has no values to count.
  const std::string pattern = std::string(line.pattern) + "%n";
  int end = -1;
  // Room for the 127 characters that WORD lets through and the terminator.
  char word[128] = {};
  float numbers[3] = {};
  int integers[3] = {};
  int converted = 0;
  // The reader's patterns with the checker's own destinations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  switch (line.kind) {
  case KIND::LAYOUT:
    converted = std::fscanf(f, pattern.c_str(), &end);
    break;
  case KIND::NUMBERS:
    // The number of arguments has to fit the pattern's conversions, with the address of end last
    // for the %n; the table's values field selects the call.
    if (line.values == 1)
      converted = std::fscanf(f, pattern.c_str(), &numbers[0], &end);
    else if (line.values == 2)
      converted = std::fscanf(f, pattern.c_str(), &numbers[0], &numbers[1], &end);
    else
      converted = std::fscanf(f, pattern.c_str(), &numbers[0], &numbers[1], &numbers[2], &end);
    break;
  case KIND::INTEGERS:
    converted = std::fscanf(f, pattern.c_str(), &integers[0], &integers[1], &integers[2], &end);
    break;
  // The remaining kinds, flags, modes, types and the file names, each read a single word.
  default:
    converted = std::fscanf(f, pattern.c_str(), word, &end);
    break;
  }
#pragma GCC diagnostic pop
  // The call returns a negative number if the input ends before the first conversion; that counts
  // as nothing converted.
  r.converted = converted < 0 ? 0 : converted;
  // Both tests are made on the same call. For a POSITION line with "1 2 x", two numbers are
  // converted and end stays -1, so the line is not matched, yet its count of 2 lets the caller say
  // that it was read in part.
  r.matched = end >= 0 && r.converted == line.values;
  r.stop = std::ftell(f);
  r.word = word;
  return r;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words)
    text += (text.empty() ? "" : ", ") + w;
  return text;
}

// "OBJECT FILE", "MATERIAL FILE": the key with its section where the key
// alone is not enough.
std::string KeyName(const CONFIGLINE& line) {
  const std::string key = line.key;
  // These two keys occur in more than one section; "FILE" alone would not tell the object's file
  // from the material's.
  if (key == "FILE" || key == "POSITION")
    return std::string(line.section) + " " + key;
  return key;
}

} // namespace

const std::vector<CONFIGLINE>& ConfigLines() {
  return Lines();
}

const std::vector<std::string>& ConfigModes() {
  static const std::vector<std::string> modes = {"320x200x256", "640x400x256", "640x480x256", "800x600x256",
                                                 "1024x768x256"};
  return modes;
}

const std::vector<std::string>& ConfigTextureTypes() {
  static const std::vector<std::string> types = {"STATIC", "FLIC", "ANIM"};
  return types;
}

std::vector<std::string> CheckConfigFile(const std::string& fileName) {
  std::vector<std::string> warnings;
  FILE* f = std::fopen(fileName.c_str(), "r");
  if (f == nullptr) {
    // Saved at once, since building the message could change errno.
    const int error = errno;
    warnings.push_back(fileName + ": " +
                       (error == ENOENT
                            ? "the scene file does not exist"
                            : "the scene file cannot be opened: " + std::string(std::strerror(error))));
    // "-h", "-help": a word meant as an option.
    if (fileName.size() > 1 && fileName[0] == '-')
      warnings.back() += " (options begin with \"--\": --help lists them)";
    return warnings;
  }
  struct stat st = {};
  // A directory can be opened for reading too, so the type is tested before a pattern runs.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    warnings.push_back(fileName + ": the scene file is a directory");
    return warnings;
  }
  const TEXT text(fileName);
  auto at = [&](long position) { return fileName + ":" + std::to_string(text.LineOf(position)) + ": "; };
  const std::vector<CONFIGLINE>& lines = Lines();
  // Set by the HAZE line, which stands before HAZE FILE in the table, so it is known when that
  // file's name comes up.
  bool haze = false;
  bool lastMatched = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CONFIGLINE& line = lines[i];
    RESULT r = Apply(f, text, line);
    if (!r.matched) {
      // This line and the ones after it that make no progress either: one
      // place where the reader went wrong.
      std::string found = text.AtEnd(r.start) ? "the end of the file" : Quoted(text.LineText(r.start));
      // Kept separately, because r is replaced once a later line matches, while both warnings must
      // name the place of the first failure.
      const long failedAt = r.start;
      warnings.push_back(at(failedAt) + "expected " + Quoted(line.shown) + ", found " + found);
      // From here j is the last line known to be lost, and it grows until the line after it
      // matches or the table ends. If the file leaves out DEBUG, that pattern stops at VIEW
      // DISTANCE, the next one matches there, and only DEBUG is lost. A stray word that no pattern
      // takes holds up all the lines after it instead.
      size_t j = i;
      const CONFIGLINE* firstValue = nullptr;
      bool partly = false;
      int valuesAfter = 0;
      for (;;) {
        if (lines[j].key != nullptr) {
          if (firstValue == nullptr) {
            firstValue = &lines[j];
            // Only the line that failed first can count as partly read, since r still holds its
            // result while the later lines are tried.
            partly = j == i && r.converted > 0;
          } else {
            ++valuesAfter;
          }
        }
        if (j + 1 >= lines.size())
          break;
        // Each later line is tried once, on the same stream. Even a failed try may use up text,
        // which is just what happens to the reader at this place.
        RESULT next = Apply(f, text, lines[j + 1]);
        // A pattern of blanks alone matches anywhere: no way back yet.
        if (next.matched && lines[j + 1].shown[0] != '\0') {
          r = next;
          break;
        }
        ++j;
      }
      // The warning about the values goes with the line that went wrong.
      if (firstValue != nullptr) {
        std::string message =
            at(failedAt) + "so " + KeyName(*firstValue) +
            (partly ? " is read only in part (the rest left zero)" : " is not read (left empty or zero)");
        // The first lost value is named and the others are only counted. If DEBUG, VIEW DISTANCE
        // and NEAR CLIP Z are lost, DEBUG is named and "nor are the 2 values after it" is added;
        // lost layout lines do not count.
        if (valuesAfter > 0)
          message += valuesAfter == 1 ? ", nor is the value after it"
                                      : ", nor are the " + std::to_string(valuesAfter) + " values after it";
        warnings.push_back(message);
      }
      // The table ran out without a match. What is left in the file belongs to the failure already
      // reported, so clearing lastMatched keeps the check for trailing text quiet.
      if (j + 1 >= lines.size()) {
        lastMatched = false;
        break;
      }
      // Continues with the line that matched, so its value is checked below in this same pass and
      // the loop then goes on to the one after it.
      i = j + 1; // r now holds what that line read
    }
    const CONFIGLINE& taken = lines[i];
    const std::string where = at(r.start);
    // Only a matched line gets here, either the one tried first or the one that found the way
    // back, so r.word is the word that was read wherever the kind has one.
    switch (taken.kind) {
    case KIND::FLAG:
      // The comparison is exact, as in the reader: "yes" or "Yes" brings the warning.
      if (r.word != "YES" && r.word != "NO")
        warnings.push_back(where + taken.key + " is " + Quoted(r.word) +
                           ", which counts as NO: write YES or NO" + " (in capitals)");
      // The whole key is compared, so HAZE FILE and HAZE SCALE cannot be taken for this flag.
      if (std::strcmp(taken.key, "HAZE") == 0)
        haze = r.word == "YES";
      break;
    case KIND::MODE: {
      bool known = false;
      for (const std::string& m : ConfigModes())
        known = known || m == r.word;
      if (!known)
        warnings.push_back(where + "unknown MODE " + Quoted(r.word) + ": the modes are " +
                           Joined(ConfigModes()));
      break;
    }
    case KIND::TYPE: {
      bool known = false;
      for (const std::string& t : ConfigTextureTypes())
        known = known || t == r.word;
      if (!known)
        warnings.push_back(where + "unknown TYPE " + Quoted(r.word) + ": the types are " +
                           Joined(ConfigTextureTypes()));
      break;
    }
    case KIND::HAZE_FILE:
    case KIND::FILE:
    case KIND::BACKGROUND_FILE: {
      // The haze file is opened only with HAZE = YES, the background only
      // when it is not NULL.
      if ((taken.kind == KIND::HAZE_FILE && !haze) ||
          (taken.kind == KIND::BACKGROUND_FILE && r.word == "NULL"))
        break;
      // The text returned completes the sentence after the file's name; an empty one means there
      // is nothing to report.
      const std::string problem = FileOpenProblem(r.word);
      if (!problem.empty())
        warnings.push_back(where + KeyName(taken) + " " + Quoted(r.word) + " " + problem +
                           " (names are taken from the current folder)");
      break;
    }
    default:
      break;
    }
  }
  // White space after the last END is skipped first, so a file that merely ends in blank lines
  // gets no warning.
  const long rest = text.SkipBlanks(std::ftell(f));
  if (!text.AtEnd(rest) && lastMatched)
    warnings.push_back(at(rest) + "text after the last section is not read: " + Quoted(text.LineText(rest)));
  std::fclose(f);
  return warnings;
}

// Written from the same table and lists that the check uses, so a line added there appears in the
// help as well. The blank patterns are left out, having nothing to show.
std::string ConfigLayoutText() {
  std::string text;
  for (const CONFIGLINE& line : Lines())
    if (line.shown[0] != '\0')
      text += std::string("  ") + line.shown + "\n";
  text += "<mode>: " + Joined(ConfigModes()) + "; <type>: " + Joined(ConfigTextureTypes()) + ".\n";
  return text;
}
