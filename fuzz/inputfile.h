// The readers that take a file name get every fuzz input through one
// temporary file per process, rewritten for each input; a target that saves
// and reloads writes beside it. A broken promise ends the run.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The path of this process's input file, holding data; removed at exit.
inline const char* WriteInputFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-fuzz-input-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
      close(fd);
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] { std::remove(removeAtExit.c_str()); });
    return pattern;
  }();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr) {
    if (size > 0)
      std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  return path.c_str();
}

// Where a target saves what it loaded, to read it back.
inline const std::string& SavePath() {
  static const std::string path = std::string(WriteInputFile(nullptr, 0)) + ".saved";
  return path;
}

// Ends the run with a message when a loaded object breaks its promise.
inline void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}
