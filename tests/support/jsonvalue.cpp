// The recursive-descent reader behind JsonValue.
#include "tests/support/jsonvalue.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

const JsonValue kNull;

struct Parser {
  const std::string& s;
  size_t pos = 0;
  bool ok = true;

  void Space() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t'))
      ++pos;
  }
  bool Eat(char c) {
    Space();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool Word(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    if (s.compare(pos, n, w) != 0)
      return false;
    pos += n;
    return true;
  }
  std::string String() {
    std::string out;
    if (!Eat('"')) {
      ok = false;
      return out;
    }
    while (pos < s.size() && s[pos] != '"') {
      char c = s[pos++];
      if (c == '\\' && pos < s.size()) {
        char e = s[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned code = static_cast<unsigned>(std::strtoul(s.substr(pos, 4).c_str(), nullptr, 16));
          pos += 4;
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default: out += e; break;
        }
      } else {
        out += c;
      }
    }
    if (pos >= s.size())
      ok = false;
    ++pos;
    return out;
  }
  JsonValue Value() {
    JsonValue v;
    Space();
    if (pos >= s.size()) {
      ok = false;
      return v;
    }
    char c = s[pos];
    if (c == '{') {
      ++pos;
      v.kind = JsonValue::Kind::Object;
      if (Eat('}'))
        return v;
      do {
        std::string key = String();
        if (!Eat(':')) {
          ok = false;
          return v;
        }
        v.members[key] = Value();
      } while (ok && Eat(','));
      if (!Eat('}'))
        ok = false;
    } else if (c == '[') {
      ++pos;
      v.kind = JsonValue::Kind::Array;
      if (Eat(']'))
        return v;
      do
        v.items.push_back(Value());
      while (ok && Eat(','));
      if (!Eat(']'))
        ok = false;
    } else if (c == '"') {
      v.kind = JsonValue::Kind::String;
      v.text = String();
    } else if (Word("true")) {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = true;
    } else if (Word("false")) {
      v.kind = JsonValue::Kind::Bool;
    } else if (Word("null")) {
    } else {
      char* end = nullptr;
      v.kind = JsonValue::Kind::Number;
      v.number = std::strtod(s.c_str() + pos, &end);
      size_t used = static_cast<size_t>(end - (s.c_str() + pos));
      if (used == 0)
        ok = false;
      pos += used;
    }
    return v;
  }
};

} // namespace

JsonValue JsonValue::Parse(const std::string& text, bool* ok) {
  Parser parser{text};
  JsonValue value = parser.Value();
  parser.Space();
  bool good = parser.ok && parser.pos == text.size();
  if (ok != nullptr)
    *ok = good;
  return good ? value : JsonValue();
}

JsonValue JsonValue::ParseFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return Parse(buffer.str(), ok);
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
  auto it = members.find(key);
  return it == members.end() ? kNull : it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const { return index < items.size() ? items[index] : kNull; }

} // namespace testsupport
