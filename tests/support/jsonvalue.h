// A small JSON reader for the reference sidecars beside the shared fixtures:
// objects, arrays, strings, numbers, booleans and null, nothing more.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class JsonValue {
public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Parses text; a value of kind Null (and ok false) when it is not JSON.
  static JsonValue Parse(const std::string& text, bool* ok = nullptr);
  static JsonValue ParseFile(const std::string& path, bool* ok = nullptr);

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // The member or item, or a Null value when there is none.
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](size_t index) const;
  size_t size() const { return kind == Kind::Object ? members.size() : items.size(); }
};

} // namespace testsupport
