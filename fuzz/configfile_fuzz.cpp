// Fuzz target of the scene configuration reader: whatever the file holds,
// the reader ends, and every text setting it leaves is terminated inside
// its buffer. The reader's echo to the console is thrown away.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/configreader.h"
#include "app/scenesettings.h"
#include "fuzz/inputfile.h"

namespace {

bool Terminated(const char* text) {
  return std::memchr(text, 0, SETTINGS_TEXT_SIZE) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteInputFile(data, size);
  SCENESETTINGS settings;
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int quiet = open("/dev/null", O_WRONLY);
  if (quiet >= 0)
    dup2(quiet, STDOUT_FILENO);
  int result = ReadConfigFile(path, settings);
  std::fflush(stdout);
  if (saved >= 0)
    dup2(saved, STDOUT_FILENO);
  if (quiet >= 0)
    close(quiet);
  if (saved >= 0)
    close(saved);
  Require(result == 0 || result == 1, "the configuration reader gave neither 0 nor 1");
  Require(result == 0 || (settings.videoMode >= 1 && settings.videoMode <= 5),
          "a read configuration has no screen mode");
  Require(Terminated(settings.hazeFile) && Terminated(settings.objectFile) &&
              Terminated(settings.textureFile) && Terminated(settings.shadeTableFile) &&
              Terminated(settings.backgroundFile) && Terminated(settings.blendFile),
          "a text setting runs past its buffer");
  return 0;
}
