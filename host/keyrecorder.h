// KEYRECORDER: the key events a run delivered to the program, each with the
// moment it was delivered (after a frame, or by the machine's clock), kept
// so that they can be written as a key script that replays the run frame
// for frame. Bytes are named back as the keys that send them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/keyscript.h"

class KEYRECORDER {
public:
  // Bytes delivered together at one moment; from any thread.
  void Add(KEYWHEN when, uint64_t at, const std::vector<uint8_t>& bytes);
  // The key script: the header's lines as comments, then one event a line;
  // events up to and including frame lastFrame (all when it is 0), and,
  // when endFrame is not 0, Escape pressed after that frame.
  std::string Script(const std::string& header, uint64_t lastFrame = 0, uint64_t endFrame = 0) const;
  // Writes the script into a temporary file beside fileName and renames it
  // into place; false with a message.
  bool Write(const std::string& fileName, const std::string& header, std::string& error,
             uint64_t lastFrame = 0, uint64_t endFrame = 0) const;

  // The lines naming a byte sequence as key events ("down Up", "up 0x2a"):
  // keys of the scan code table where their bytes match, single bytes as
  // scan codes otherwise.
  static std::vector<std::string> NameBytes(const std::vector<uint8_t>& bytes);

private:
  struct ENTRY {
    KEYWHEN when;
    uint64_t at;
    std::vector<uint8_t> bytes;
  };
  mutable std::mutex lock;
  std::vector<ENTRY> entries;
};
