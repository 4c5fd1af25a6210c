// Reading key scripts.
#include "host/keyscript.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/pc/scancodes.h"

namespace {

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
  if (ParseNumber(key, 127, code)) {
    if (code == 0)
      return false;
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
  events.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
      w.push_back(word);
    if (w.empty())
      continue;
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
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    error = "cannot open '" + fileName + "'";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!Parse(text.str(), error)) {
    error = fileName + ": " + error;
    return false;
  }
  return true;
}
