// The command-line store and its accessors.
#include "app/commandline.h"

#include <cstring>

namespace {

// Keeps the program's arguments as one text of words parted by blanks, beside a count. ProcessArgs
// or PrepareArg clears and refills both through AppendWord; GetArg then walks the text to the word
// asked for, and IsBenchmarkSwitch relies on that. Until one of the two has run, the count is zero
// and each lookup gives an empty text.
char argBuffer[ARG_BUFFER_SIZE] = {};
int argCount = 0;

// Appends text and one blank while room is left; the last byte stays zero.
void AppendWord(const char* text, size_t length) {
  size_t used = std::strlen(argBuffer);
  // One byte stays back for the terminator: with 250 characters used, room is 5 and a longer word
  // is cut to 5.
  size_t room = ARG_BUFFER_SIZE - 1 - used;
  size_t n = length < room ? length : room;
  std::memcpy(argBuffer + used, text, n);
  used += n;
  if (used < ARG_BUFFER_SIZE - 1)
    argBuffer[used] = ' ';
}

} // namespace

void ProcessArgs(int argc, const char* const argv[]) {
  std::memset(argBuffer, 0, sizeof(argBuffer));
  argCount = argc > 0 ? argc - 1 : 0;
  for (int i = 1; i < argc; ++i)
    AppendWord(argv[i] != nullptr ? argv[i] : "", argv[i] != nullptr ? std::strlen(argv[i]) : 0);
}

void PrepareArg(const char* commandLine) {
  std::memset(argBuffer, 0, sizeof(argBuffer));
  argCount = 0;
  if (commandLine == nullptr)
    return;
  const char* p = commandLine;
  for (;;) {
    while (*p == ' ')
      ++p;
    if (*p == '\0')
      break;
    const char* start = p;
    while (*p != ' ' && *p != '\0')
      ++p;
    AppendWord(start, static_cast<size_t>(p - start));
    ++argCount;
  }
  size_t used = std::strlen(argBuffer);
  if (used > 0 && argBuffer[used - 1] == ' ')
    argBuffer[used - 1] = '\0';
}

int GetNumArgs() {
  return argCount;
}

void GetArg(int index, char* buffer) {
  if (buffer == nullptr)
    return;
  buffer[0] = '\0';
  if (index < 0 || index >= argCount)
    return;
  const char* p = argBuffer;
  for (int skipped = 0; skipped < index; ++skipped) {
    while (*p != ' ' && *p != '\0')
      ++p;
    // The count also includes words that a full store dropped, so the text can end before the
    // index is reached.
    if (*p == '\0')
      return;
    ++p;
  }
  int n = 0;
  while (p[n] != ' ' && p[n] != '\0' && n < ARG_SIZE - 1) {
    buffer[n] = p[n];
    ++n;
  }
  buffer[n] = '\0';
}

int IsBenchmarkSwitch() {
  if (GetNumArgs() != 2)
    return 0;
  char second[ARG_SIZE];
  GetArg(1, second);
  return std::strcmp(second, "/b") == 0 ? 1 : 0;
}
