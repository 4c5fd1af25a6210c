// ctable: builds the colour tables a scene needs (shade, haze, blend, match)
// and describes colour-table files. A table is written to a temporary file
// beside the target and renamed over it only when complete.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "graphics/colortable.h"
#include "platform/filereason.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "platform/version.h"
#include "tools/palettesource.h"
#include "tools/progressbar.h"

namespace {

// These statuses are the ones listed at the end of the help text, so scripts may rely on them. 130
// is what a shell reports for a program ended by Ctrl-C: 128 plus signal number 2.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;
// Upper limit of LEVELS for shade, haze and blend. The help text and the error messages spell out
// 256 themselves, so they must change together with it.
constexpr int kMaxLevels = 256;
constexpr char kDefaultPalette[] = "builtin:ramps";

const char kUsage[] =
    "Usage: ctable COMMAND ARGUMENTS [OPTIONS]\n"
    "Builds colour tables for the renderer, or describes a colour-table file.\n"
    "\n"
    "Commands:\n"
    "  shade LEVELS [PERCENT-A PERCENT-B]  shade table: each colour at LEVELS brightnesses\n"
    "                                      from the lower to the higher percentage\n"
    "                                      (default 0 100; above 100 goes toward white)\n"
    "  haze RED GREEN BLUE LEVELS          haze table: each colour mixed with the haze\n"
    "                                      colour, from nearly haze to the colour itself\n"
    "  blend LEVELS [START END]            blend table: any two colours mixed, the second\n"
    "                                      weighing START to END per cent (default 0 100)\n"
    "  match                               match table: the colours of --from mapped to\n"
    "                                      the nearest colours of the palette\n"
    "  info FILE                           type, levels, level size and palette of a file\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE     the table file to write (needed by every builder)\n"
    "  -p, --palette SOURCE  the palette the table refers to (default builtin:ramps)\n"
    "  -f, --from SOURCE     the foreign palette of a match table\n"
    "      --progress        draw the progress bar even when standard error is not a\n"
    "                        terminal (by default it is drawn only on a terminal)\n"
    "      --no-progress     never draw it\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "SOURCE is a colour-table file, a RIFF or JASC palette file or a BMP, PCX, GIF or\n"
    "PNG picture (their palette is taken), or builtin:ramps (eight hue ramps of 32\n"
    "shades, suited to shading) or builtin:grey (256 greys).\n"
    "LEVELS is 1 to 256. Ctrl-C cancels; the target file is then left as it was.\n"
    "Exit status: 0 done, 1 failure, 2 wrong usage, 130 cancelled.\n";

// Filled by ParseOptions, which only sorts the words; counts and ranges are checked later by Info,
// BuildTable and main. An empty string stands for "not given", so an empty file name after -o
// counts as no output at all.
struct OPTIONS {
  std::string command;
  std::vector<std::string> args;
  std::string output;
  std::string palette = kDefaultPalette;
  std::string from;
  int progress = -1; // -1: when standard error is a terminal
  bool help = false;
  bool version = false;
};

// Prints the message and returns the status, so that a caller can report and leave in one return
// statement. Failure works the same way for errors that are not about usage.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "ctable: %s (see ctable --help)\n", message.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "ctable: %s\n", message.c_str());
  return kExitFailure;
}

// Accepts a decimal number only if it takes up the whole text and lies within low to high, both
// included: with 1 to 256, "256" passes while "0", "257" and "12x" do not. On refusal value keeps
// what it held. The empty text needs its own test, because strtol would stop at once on the
// terminator and it would pass as 0.
bool ParseInt(const std::string& text, long low, long high, int& value) {
  if (text.empty())
    return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error left here
  // would make a good number look bad.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high)
    return false;
  value = static_cast<int>(v);
  return true;
}

bool ParsePercent(const std::string& text, float& value) {
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(text.c_str(), &end);
  // The range is written as a negated "inside" test because every comparison with NaN is false:
  // "nan" parses, fails the inner test and is refused, as "inf" is.
  if (errno != 0 || *end != '\0' || !(v > -1e6f && v < 1e6f))
    return false;
  value = v;
  return true;
}

// Returns "" or a message.
std::string ParseOptions(int argc, char* argv[], OPTIONS& o) {
  // Options and plain words may come in any order, and a repeated option overrides the earlier
  // one. --help does not end the loop, so a wrong option after it is still reported.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next word as the option's value, whatever it looks like, and moves i past it: "-o
    // -p" names a file called "-p". It fails only when no word is left.
    auto value = [&](std::string& target) -> bool {
      if (i + 1 >= argc)
        return false;
      target = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "-o" || a == "--output") {
      if (!value(o.output))
        return a + " needs a file name";
    } else if (a == "-p" || a == "--palette") {
      if (!value(o.palette))
        return a + " needs a palette source";
    } else if (a == "-f" || a == "--from") {
      if (!value(o.from))
        return a + " needs a palette source";
    } else if (a == "--progress") {
      o.progress = 1;
    } else if (a == "--no-progress") {
      o.progress = 0;
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      // Words that start with a minus and then a digit or a point do not get here but count as
      // plain words, so "shade 64 -20 100" keeps -20 as a percentage. A lone "-" is a plain word
      // too.
      return "unknown option " + a;
    } else if (o.command.empty()) {
      o.command = a;
    } else {
      o.args.push_back(a);
    }
  }
  return "";
}

const char* TypeName(int type) {
  switch (type) {
  case COLORTABLE::TYPE_MATCH:
    return "match";
  case COLORTABLE::TYPE_SHADE:
    return "shade";
  case COLORTABLE::TYPE_HAZE:
    return "haze";
  case COLORTABLE::TYPE_BLEND:
    return "blend";
  default:
    return "empty";
  }
}

int Info(const OPTIONS& o) {
  if (o.args.size() != 1)
    return UsageError("info takes one file name");
  const std::string& name = o.args[0];
  // Opened once only to tell a file that cannot be opened, for which a reason can be given, from
  // one that opens but does not load.
  FILE* probe = fileSystem.Open(name.c_str(), FILE_BINARY);
  if (probe == nullptr)
    return Failure(name + ": " + FileOpenProblem(name));
  fileSystem.Close(probe);
  COLORTABLE table;
  if (!table.Load(name.c_str()))
    return Failure(name + ": is damaged or not a colour-table file");
  const RGBPALETTE& p = *table.GetPalette();
  // Each colour is packed into one number, red highest, so equal entries count once: (255, 0, 0)
  // becomes 16711680.
  std::set<int> distinct;
  int darkest = 0, brightest = 0;
  // Weighted brightness in whole numbers; the weights add up to 100. Full green gives 255 * 59 =
  // 15045, full red only 7650.
  auto light = [&p](int i) {
    RGBCOLOR c = p.GetColor(i);
    return c.red * 30 + c.green * 59 + c.blue * 11;
  };
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    RGBCOLOR c = p.GetColor(i);
    distinct.insert((c.red << 16) | (c.green << 8) | c.blue);
    // The strict comparisons keep the lowest index among equally bright entries; in a palette of
    // one colour both results stay 0.
    if (light(i) < light(darkest))
      darkest = i;
    if (light(i) > light(brightest))
      brightest = i;
  }
  auto show = [&p](int i) {
    RGBCOLOR c = p.GetColor(i);
    return std::to_string(i) + " (" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
  };
  std::printf("file: %s\n", name.c_str());
  std::printf("type: %s (%d)\n", TypeName(table.GetTableType()), table.GetTableType());
  std::printf("levels: %d\n", table.GetNumLevels());
  std::printf("level size: %d\n", table.GetLevelSize());
  std::printf("palette: %zu distinct colours; darkest entry %s, brightest entry %s\n", distinct.size(),
              show(darkest).c_str(), show(brightest).c_str());
  std::printf("palette start: %s, %s, %s, %s\n", show(0).c_str(), show(1).c_str(), show(2).c_str(),
              show(3).c_str());
  return kExitOk;
}

// Turns a builder's result into an exit status. Cancellation is asked about before memory is
// blamed, since a cancelled build is no failure; main prints the message for it.
int Built(int ok) {
  if (ok)
    return kExitOk;
  if (PROGRESSBAR::IsCancelled())
    return kExitCancelled;
  return Failure("the table could not be built (not enough memory)");
}

// Builds the table the command names; returns an exit status.
int BuildTable(const OPTIONS& o, COLORTABLE& table, std::string& description) {
  const std::vector<std::string>& a = o.args;
  int levels = 0;
  auto levelsFrom = [&](const std::string& text) { return ParseInt(text, 1, kMaxLevels, levels); };
  // Started before the arguments are checked, so the usage errors below return with the bar
  // already started; main calls Finish whatever status comes back.
  PROGRESSBAR::Start(o.command);
  if (o.command == "shade") {
    int percentA = 0, percentB = 100;
    // The two percentages come as a pair, so one or three arguments are right, and "shade 64 50"
    // is refused.
    if (a.empty() || a.size() == 2 || a.size() > 3)
      return UsageError("shade takes LEVELS [PERCENT-A PERCENT-B]");
    if (!levelsFrom(a[0]))
      return UsageError("levels must be 1 to 256, not " + a[0]);
    if (a.size() == 3 &&
        (!ParseInt(a[1], -100000, 100000, percentA) || !ParseInt(a[2], -100000, 100000, percentB)))
      return UsageError("shade percentages are whole numbers");
    description = "shade table, " + std::to_string(levels) + " levels";
    return Built(table.CreateShadeTable(levels, percentA, percentB));
  }
  if (o.command == "haze") {
    int rgb[3] = {};
    if (a.size() != 4)
      return UsageError("haze takes RED GREEN BLUE LEVELS");
    for (int k = 0; k < 3; ++k)
      if (!ParseInt(a[k], 0, 255, rgb[k]))
        return UsageError("haze colour components are 0 to 255, not " + a[k]);
    if (!levelsFrom(a[3]))
      return UsageError("levels must be 1 to 256, not " + a[3]);
    description = "haze table, " + std::to_string(levels) + " levels";
    // ParseInt has held each component to 0 to 255, so the narrowing loses nothing.
    RGBCOLOR haze{static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
    return Built(table.CreateHazeTable(haze, levels));
  }
  if (o.command == "blend") {
    float start = 0.0f, end = 100.0f;
    if (a.empty() || a.size() == 2 || a.size() > 3)
      return UsageError("blend takes LEVELS [START END]");
    if (!levelsFrom(a[0]))
      return UsageError("levels must be 1 to 256, not " + a[0]);
    // Unlike those of shade, these percentages may have fractions, such as 12.5.
    if (a.size() == 3 && (!ParsePercent(a[1], start) || !ParsePercent(a[2], end)))
      return UsageError("blend percentages are numbers");
    description = "blend table, " + std::to_string(levels) + " levels";
    return Built(table.CreateBlendTable(levels, start, end));
  }
  if (o.command == "match") {
    if (!a.empty())
      return UsageError("match takes no arguments; give --from SOURCE");
    if (o.from.empty())
      return UsageError("match needs --from SOURCE, the palette to map");
    // These are the colours to be mapped; the palette they are mapped to is already in the table,
    // copied there by main.
    RGBPALETTE foreign;
    std::string error;
    if (!LoadPaletteSource(o.from, foreign, error))
      return Failure(error);
    description = "match table";
    return Built(table.CreateMatchTable(&foreign));
  }
  // main refuses unknown commands before it loads a palette, so a new command must be added to its
  // test as well as here.
  return UsageError("unknown command " + o.command);
}

// Saves beside the target under a unique name, then renames it over the
// target; the target is never seen half written.
int WriteTable(COLORTABLE& table, const std::string& target) {
  bool cancelled = false;
  std::string error = FILEREPLACE::Write(target, [&](FILE* file) {
    bool saved = table.SaveTo(file) != 0;
    // Read after saving, so that a Ctrl-C during the save also makes the callback fail and keeps
    // the target. One that comes after this reading no longer counts here.
    cancelled = PROGRESSBAR::IsCancelled();
    return saved && !cancelled;
  });
  // Tested before error, so that a cancelled save is reported as cancelled and not as a failed
  // write.
  if (cancelled) {
    std::fprintf(stderr, "ctable: cancelled; %s was not changed\n", target.c_str());
    return kExitCancelled;
  }
  return error.empty() ? kExitOk : Failure(error);
}

} // namespace

int main(int argc, char* argv[]) {
  OPTIONS o;
  std::string error = ParseOptions(argc, argv, o);
  if (!error.empty())
    return UsageError(error);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("ctable %s\n", CORV_VERSION);
    return kExitOk;
  }
  if (o.command.empty())
    return UsageError("no command given");
  if (o.command == "info")
    return Info(o);
  // Checked before the output name and the palette, so that a mistyped command is named as the
  // mistake.
  if (o.command != "shade" && o.command != "haze" && o.command != "blend" && o.command != "match")
    return UsageError("unknown command " + o.command);
  if (o.output.empty())
    return UsageError(o.command + " needs --output FILE");

  COLORTABLE table;
  RGBPALETTE palette;
  if (!LoadPaletteSource(o.palette, palette, error))
    return Failure(error);
  // Must come before BuildTable, whose builders are given no palette of their own to refer to.
  table.CopyPalette(&palette);

  PROGRESSBAR::InstallCancelHandlers();
  // 1 forces the bar, 0 suppresses it, and only -1 asks whether standard error is a terminal.
  PROGRESSBAR::Enable(o.progress == 1 || (o.progress == -1 && PROGRESSBAR::StandardErrorIsTerminal()));
  table.SetProcessIndicator(PROGRESSBAR::Report);
  std::string description;
  int status = BuildTable(o, table, description);
  PROGRESSBAR::Finish();
  // Cancellation outranks the status: a Ctrl-C just after the last step can leave a finished table
  // and kExitOk, and without this test that table would still be written.
  if (PROGRESSBAR::IsCancelled()) {
    std::fprintf(stderr, "ctable: cancelled; %s was not changed\n", o.output.c_str());
    return kExitCancelled;
  }
  if (status != kExitOk)
    return status;
  // The first step that touches the target, so every earlier return leaves it as it was.
  status = WriteTable(table, o.output);
  if (status == kExitOk)
    std::printf("%s: %s\n", o.output.c_str(), description.c_str());
  return status;
}
