// Fuzz target of the key-script reader: the text parses or fails naming its
// line; what parses holds only events with bytes to send, in the order of
// their lines, and reads the same from a file as from the text.
#include <cstdint>
#include <string>

#include "fuzz/inputfile.h"
#include "host/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KEYSCRIPT script;
  std::string error;
  const bool parsed = script.Parse(text, error);
  Require(parsed ? error.empty() : error.rfind("line ", 0) == 0, "a failure that names no line");
  int line = 0;
  for (const KEYEVENT& e : script.Events()) {
    Require(!e.bytes.empty(), "an event that sends nothing");
    Require(e.line > line, "events out of the order of their lines");
    line = e.line;
    Require(e.at <= 1000000000000ull, "a time past the limit");
  }
  KEYSCRIPT fromFile;
  std::string fileError;
  const bool loaded = fromFile.Load(WriteInputFile(data, size), fileError);
  Require(loaded == parsed && fromFile.Events().size() == script.Events().size(),
          "the file reads otherwise than its text");
  return 0;
}
