// A small JSON reader for the reference sidecars beside the shared fixtures:
// objects, arrays, strings, numbers, booleans and null.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fixtures {

// One JSON value; objects keep their members by name.
struct JSONVALUE {
  enum class KIND { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };
  KIND kind = KIND::NUL;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JSONVALUE> items;
  std::map<std::string, JSONVALUE> members;

  // The member of that name, or a null value.
  const JSONVALUE& operator[](const std::string& name) const;
  bool Has(const std::string& name) const { return members.count(name) != 0; }
  int AsInt() const { return static_cast<int>(number); }
};

// Parses a whole document; a null value when the text is not JSON.
JSONVALUE ParseJSON(const std::string& text);

} // namespace fixtures
