// Recording key events and writing them back as a key script.
#include "host/keyrecorder.h"

#include <cstdio>
#include <sstream>

#include "platform/filereplace.h"
#include "platform/pc/scancodes.h"

// Keeps delivered key bytes as entries and turns them back into script text. Add appends under the
// lock; Script takes the same lock, walks the entries in the order they were added and has
// NameBytes name each entry's bytes; Write hands the finished text to FILEREPLACE. Entries are not
// sorted here, so the order of the Add calls is the order of the script and decides where
// lastFrame cuts it.
std::vector<std::string> KEYRECORDER::NameBytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < bytes.size()) {
    // The longest key sequence that starts here.
    size_t best = 0;
    std::string name;
    for (const PCKEYINFO& info : PcKeyTable())
      for (bool down : {true, false}) {
        const std::vector<uint8_t> seq = PcKeyBytes(info.key, down);
        // Only a strictly longer match replaces the best one, so of equal sequences the first in
        // the table wins. The length test comes before the comparison, which would otherwise read
        // past the end of bytes.
        if (seq.empty() || seq.size() <= best || i + seq.size() > bytes.size() ||
            !std::equal(seq.begin(), seq.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i)))
          continue;
        best = seq.size();
        name = std::string(down ? "down " : "up ") + info.name;
      }
    if (best == 0) {
      // A byte of no key: as its scan code, which sends exactly that byte
      // (0 and 80h cannot be written).
      const uint8_t b = bytes[i];
      char text[32];
      // For example, AAh becomes "up 0x2a", which KEYSCRIPT::KeyBytes turns back into AAh. 80h
      // would need code 0, which KeyBytes refuses, so it becomes a comment.
      if ((b & 0x7F) == 0)
        std::snprintf(text, sizeof text, "# byte %02Xh", b);
      else
        std::snprintf(text, sizeof text, "%s 0x%02x", (b & 0x80) != 0 ? "up" : "down", b & 0x7F);
      name = text;
      best = 1;
    }
    names.push_back(name);
    i += best;
  }
  return names;
}

void KEYRECORDER::Add(KEYWHEN when, uint64_t at, const std::vector<uint8_t>& bytes) {
  if (bytes.empty())
    return;
  std::lock_guard<std::mutex> guard(lock);
  entries.push_back(ENTRY{when, at, bytes});
}

std::string KEYRECORDER::Script(const std::string& header, uint64_t lastFrame, uint64_t endFrame) const {
  std::ostringstream out;
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);)
    out << "# " << line << "\n";
  std::lock_guard<std::mutex> guard(lock);
  for (const ENTRY& e : entries) {
    // Stops at the first later frame, so "ms" entries added after that one are left out too.
    if (lastFrame != 0 && e.when == KEYWHEN::FRAME && e.at > lastFrame)
      break;
    const std::string when = (e.when == KEYWHEN::FRAME ? "frame " : "ms ") + std::to_string(e.at) + " ";
    for (const std::string& name : NameBytes(e.bytes))
      out << (name[0] == '#' ? name : when + name) << "\n";
  }
  if (endFrame != 0)
    out << "frame " << endFrame << " down Escape # the recording ended here\n";
  return out.str();
}

bool KEYRECORDER::Write(const std::string& fileName, const std::string& header, std::string& error,
                        uint64_t lastFrame, uint64_t endFrame) const {
  const std::string text = Script(header, lastFrame, endFrame);
  error = FILEREPLACE::Write(
      fileName, [&](FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); });
  return error.empty();
}
