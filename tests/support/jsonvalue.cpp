// The recursive-descent reader behind JSONVALUE.
#include "tests/support/jsonvalue.h"

#include <cstring>
#include <string>

namespace fixtures {

namespace {

// One position moves forward through the text. Each reading method starts at pos, leaves it behind
// what it consumed and returns false on a mismatch, which ends the whole parse. The text is held
// by reference and must outlive the parser.
class PARSER {
public:
  explicit PARSER(const std::string& source) : text(source) {}

  bool Parse(JSONVALUE& out) {
    bool ok = Value(out);
    Skip();
    // Anything but white space after the value is an error, so "1 2" is refused.
    return ok && pos == text.size();
  }

private:
  void Skip() {
    while (pos < text.size() && std::strchr(" \t\r\n", text[pos]) != nullptr)
      ++pos;
  }
  bool Literal(const char* word) {
    size_t n = std::strlen(word);
    // pos moves only on a full match, so Value can try one word after another from the same place.
    if (text.compare(pos, n, word) != 0)
      return false;
    pos += n;
    return true;
  }
  bool String(std::string& out) {
    if (pos >= text.size() || text[pos] != '"')
      return false;
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
      char c = text[pos++];
      if (c == '\\' && pos < text.size()) {
        char e = text[pos++];
        if (e == 'u') { // the sidecars hold ASCII; keep code points below 128
          unsigned value = static_cast<unsigned>(std::stoul(text.substr(pos, 4), nullptr, 16));
          pos += 4;
          out += value < 128 ? static_cast<char>(value) : '?';
          continue;
        }
        // An escaped quote, backslash or slash stands for itself.
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
      }
      out += c;
    }
    // The loop also ends when the text runs out, which means the closing quote is missing.
    if (pos >= text.size())
      return false;
    ++pos;
    return true;
  }
  bool Value(JSONVALUE& out) {
    Skip();
    if (pos >= text.size())
      return false;
    char c = text[pos];
    if (c == '{') {
      out.kind = JSONVALUE::KIND::OBJECT;
      ++pos;
      Skip();
      // The empty object needs its own test because the loop insists on a name. For the same
      // reason {"a":1,} fails after its comma.
      if (pos < text.size() && text[pos] == '}') {
        ++pos;
        return true;
      }
      for (;;) {
        Skip();
        std::string name;
        if (!String(name))
          return false;
        Skip();
        if (pos >= text.size() || text[pos++] != ':')
          return false;
        if (!Value(out.members[name]))
          return false;
        Skip();
        if (pos < text.size() && text[pos] == ',') {
          ++pos;
          continue;
        }
        if (pos < text.size() && text[pos] == '}') {
          ++pos;
          return true;
        }
        return false;
      }
    }
    if (c == '[') {
      out.kind = JSONVALUE::KIND::ARRAY;
      ++pos;
      Skip();
      if (pos < text.size() && text[pos] == ']') {
        ++pos;
        return true;
      }
      for (;;) {
        // The item is parsed in place. Nested values grow their own vectors, not this one, so the
        // reference stays valid during the recursion.
        out.items.emplace_back();
        if (!Value(out.items.back()))
          return false;
        Skip();
        if (pos < text.size() && text[pos] == ',') {
          ++pos;
          continue;
        }
        if (pos < text.size() && text[pos] == ']') {
          ++pos;
          return true;
        }
        return false;
      }
    }
    if (c == '"') {
      out.kind = JSONVALUE::KIND::STRING;
      return String(out.text);
    }
    if (Literal("true")) {
      out.kind = JSONVALUE::KIND::BOOLEAN;
      out.boolean = true;
      return true;
    }
    if (Literal("false")) {
      out.kind = JSONVALUE::KIND::BOOLEAN;
      return true;
    }
    // The kind stays at its default, NUL.
    if (Literal("null"))
      return true;
    size_t used = 0;
    try {
      // The cut at 40 characters avoids copying the rest of the document for each number. stod
      // stops at the first character that doesn't fit: "12,3" gives 12 with used = 2. It throws
      // when no number starts here, which makes the parse fail.
      out.number = std::stod(text.substr(pos, 40), &used);
    } catch (...) {
      return false;
    }
    out.kind = JSONVALUE::KIND::NUMBER;
    pos += used;
    return true;
  }

  const std::string& text;
  size_t pos = 0;
};

} // namespace

const JSONVALUE& JSONVALUE::operator[](const std::string& name) const {
  // One shared null value lets lookups be chained through missing names, as in v["a"]["b"],
  // without a dangling reference.
  static const JSONVALUE none;
  auto it = members.find(name);
  return it == members.end() ? none : it->second;
}

JSONVALUE ParseJSON(const std::string& text) {
  JSONVALUE value;
  // A failed parse may have filled value in part, so a new null value is returned instead.
  if (!PARSER(text).Parse(value))
    return JSONVALUE();
  return value;
}

} // namespace fixtures
