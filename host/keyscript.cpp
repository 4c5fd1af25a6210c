// Reading key scripts.
#include "host/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/pc/scancodes.h"

namespace {

// The digit test comes first because strtoull itself accepts blanks and a sign, and would wrap
// "-1" to a huge number. Trailing characters, overflow and values above limit are refused, and
// value is then left unchanged.
bool ParseNumber(const std::string& word, uint64_t limit, uint64_t& value) {
  if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])))
    return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(word.c_str(), &end, 0);
  if (errno != 0 || end == nullptr || *end != '\0' || v > limit)
    return false;
  value = v;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

} // namespace

bool KEYSCRIPT::KeyBytes(const std::string& key, bool down, std::vector<uint8_t>& bytes) {
  uint64_t code = 0;
  // Numbers are tried before names, so "1" means scan code 1, which is Escape, and not the digit
  // key.
  if (ParseNumber(key, 127, code)) {
    if (code == 0)
      return false;
    // A break code is the make code with the top bit set: "up 0x2a" sends AAh.
    bytes = {static_cast<uint8_t>(down ? code : (code | 0x80))};
    return true;
  }
  PCKEY k;
  if (!FindPcKey(key, k))
    return false;
  bytes = PcKeyBytes(k, down);
  return true;
}

bool KEYSCRIPT::Parse(const std::string& text, std::string& error) {
  // Each call replaces the earlier events. After a failure, the events of the lines before the bad
  // one are still in the list.
  events.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // The comment is cut off before the line is split into words, so the trailing remark on the
    // Escape line that KEYRECORDER::Script writes does not count against the four words.
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
      w.push_back(word);
    if (w.empty())
      continue;
    // Returns false so that a caller can report and leave in one statement. The number counts
    // blank and comment lines too, and so matches what an editor shows.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (w.size() != 4)
      return fail("expected 'frame N down|up KEY' or 'ms N down|up KEY'");
    KEYEVENT e;
    e.line = number;
    std::string when = Lower(w[0]);
    if (when == "frame")
      e.when = KEYWHEN::FRAME;
    else if (when == "ms")
      e.when = KEYWHEN::TIME;
    else
      return fail("'" + w[0] + "' is neither 'frame' nor 'ms'");
    if (!ParseNumber(w[1], 1000000000000ull, e.at))
      return fail("'" + w[1] + "' is not a number");
    std::string action = Lower(w[2]);
    if (action == "down" || action == "press")
      e.down = true;
    else if (action == "up" || action == "release")
      e.down = false;
    else
      return fail("'" + w[2] + "' is neither 'down' nor 'up'");
    if (!KeyBytes(w[3], e.down, e.bytes))
      return fail("unknown key '" + w[3] + "'");
    events.push_back(e);
  }
  return true;
}

bool KEYSCRIPT::Load(const std::string& fileName, std::string& error) {
  // Only a regular file, and not more of it than a script could sensibly be:
  // a device or a FIFO would be read for ever.
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open '" + fileName + "': " + std::strerror(errno);
    return false;
  }
  struct stat st = {};
  // The open descriptor is checked, not the name, so the file examined is the one that is read.
  // O_NONBLOCK above lets a FIFO get this far instead of waiting in open for a writer.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "'" + fileName + "' is not a regular file";
    return false;
  }
  std::string text;
  // Tested before the buffer is sized, so a huge file is refused without allocating room for it.
  bool tooLarge = static_cast<uint64_t>(st.st_size) > MAX_FILE_BYTES;
  if (!tooLarge) {
    text.resize(static_cast<size_t>(st.st_size) + 1);
    // One byte more than its size: a file that grew meanwhile is held to the
    // same limit.
    size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    tooLarge = got > MAX_FILE_BYTES;
  }
  ::close(fd);
  if (tooLarge) {
    error = "'" + fileName + "' is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB";
    return false;
  }
  if (!Parse(text, error)) {
    error = fileName + ": " + error;
    return false;
  }
  return true;
}

KEYSCHEDULE ScheduleKeyEvents(std::vector<KEYEVENT> events, int64_t escapeAfterFrames) {
  // A negative count adds no Escape. The event relies on KEYEVENT's defaults, FRAME and down; with
  // a count of 0 it ends up in frameZero.
  if (escapeAfterFrames >= 0) {
    KEYEVENT escape;
    escape.at = static_cast<uint64_t>(escapeAfterFrames);
    escape.bytes = {0x01};    // Escape's make code
    events.push_back(escape); // after the script's own events of that frame
  }
  KEYSCHEDULE schedule;
  for (KEYEVENT& e : events) {
    // Only FRAME events with at 0 go to frameZero, which needs no sorting: pushing keeps them in
    // script order. "ms 0" stays in times.
    if (e.when == KEYWHEN::TIME)
      schedule.times.push_back(std::move(e));
    else
      (e.at == 0 ? schedule.frameZero : schedule.frames).push_back(std::move(e));
  }
  auto byAt = [](const KEYEVENT& a, const KEYEVENT& b) { return a.at < b.at; };
  // The sort must be stable: a key's "down" and "up" at the same frame compare equal, and swapping
  // them would release the key before it is pressed. It also keeps the added Escape behind the
  // script's events of its frame.
  std::stable_sort(schedule.frames.begin(), schedule.frames.end(), byAt);
  std::stable_sort(schedule.times.begin(), schedule.times.end(), byAt);
  return schedule;
}
