// FRAMELIST: which displayed frames a headless run captures: "last" (the
// frame shown last, written when the run ends), "all", or a list of frame
// numbers and inclusive ranges such as "1,5,10-20".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FRAMELIST {
public:
  enum class KIND : uint8_t { LAST, ALL, LISTED };

  bool Parse(const std::string& text, std::string& error);
  KIND Kind() const { return kind; }
  bool Contains(uint64_t frame) const;
  // True when at most one file can come of it.
  bool IsSingle() const;
  // Listed frames above frame (those a run that ended there never reached).
  std::vector<uint64_t> Beyond(uint64_t frame) const;

private:
  KIND kind = KIND::LAST;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
};
