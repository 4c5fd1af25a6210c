// Parsing and querying capture frame lists.
#include "host/framelist.h"

#include <cctype>
#include <sstream>

namespace {
// Turns a text such as "1,5,10-20" into inclusive ranges and answers which frames they cover.
// Parse must succeed before the queries are used, because it sets the kind and fills the ranges as
// it goes and a failure leaves them partly filled. Numbers are limited to 12 digits, so the
// conversion cannot overflow, and 0 is refused.
bool ParseFrame(const std::string& word, uint64_t& value) {
  if (word.empty() || word.size() > 12)
    return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  value = std::stoull(word);
  return value >= 1;
}
} // namespace

bool FRAMELIST::Parse(const std::string& text, std::string& error) {
  ranges.clear();
  if (text == "last") {
    kind = KIND::LAST;
    return true;
  }
  if (text == "all") {
    kind = KIND::ALL;
    return true;
  }
  kind = KIND::LISTED;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    size_t dash = item.find('-');
    uint64_t first = 0, last = 0;
    // A single number becomes a range of one. A second dash, as in "1-2-3", leaves "2-3" for the
    // digit test to refuse.
    bool ok = dash == std::string::npos ? ParseFrame(item, first) && ((last = first), true)
                                        : ParseFrame(item.substr(0, dash), first) &&
                                              ParseFrame(item.substr(dash + 1), last) && first <= last;
    if (!ok) {
      error = "'" + item + "' is not a frame number (from 1) or a range A-B";
      return false;
    }
    ranges.emplace_back(first, last);
  }
  // getline yields no item after a final comma, so that case needs its own test.
  if (ranges.empty() || text.back() == ',') {
    error = "expected 'last', 'all' or frame numbers such as 1,5,10-20";
    return false;
  }
  return true;
}

bool FRAMELIST::Contains(uint64_t frame) const {
  if (kind == KIND::ALL)
    return true;
  for (const auto& [first, last] : ranges)
    if (frame >= first && frame <= last)
      return true;
  return false;
}

bool FRAMELIST::IsSingle() const {
  if (kind == KIND::LAST)
    return true;
  if (kind == KIND::ALL)
    return false;
  // Repeats of one frame still count as single: "5,5-5" passes, "5,6" does not.
  for (const auto& r : ranges)
    if (r.first != ranges[0].first || r.second != ranges[0].first)
      return false;
  return true;
}

std::vector<uint64_t> FRAMELIST::Beyond(uint64_t frame) const {
  std::vector<uint64_t> missed;
  if (kind != KIND::LISTED)
    return missed;
  // Stops at ten frames, so a huge range cannot fill memory. For 10-20 after frame 12 it gives 13
  // to 20.
  for (const auto& [first, last] : ranges)
    for (uint64_t f = std::max(first, frame + 1); f <= last && missed.size() < 10; ++f)
      missed.push_back(f);
  return missed;
}
